// A fixed, invisible gap of one QVSpacing size along its orientation and of no extent across it (a
// horizontal "medium" spacing is 16 points wide and 0 high).
//
// Thread safety: an immutable value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/QVSpacing.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneSpacing final : public platform::declarative::Component {
public:
    QuorvaneSpacing(QVSpacingOrientation orientation, QVSpacing size);

    QVSpacingOrientation orientation() const { return orientation_; }
    QVSpacing size() const { return size_; }

    // The size in points along `orientation` when it is this spacing's own orientation, else 0.
    double getFrameDimension(QVSpacingOrientation orientation) const;

    // A rectangle framed to getFrameDimension(horizontal) by getFrameDimension(vertical), centred, on a
    // clear background.
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    QVSpacingOrientation orientation_;
    QVSpacing size_;
};

}  // namespace ravensel
