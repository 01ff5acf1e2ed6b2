// The offline screens' progress ring: a full track in `barColor` at opacity 0.3 and, over it, an arc in
// `progressColor` from twelve o'clock clockwise over min(progress, 1) of the circle; a progress of 0 or
// below leaves only the track. Both are stroked `lineWidth` wide; changes of the arc animate linearly. The
// ring has no size of its own: it fills the frame its caller gives it.
//
// Thread safety: a value; its body is built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Quintarel/Export.h"

namespace quintarel {

class QUINTAREL_EXPORT CircularProgressBarView final : public platform::declarative::Component {
public:
    CircularProgressBarView(float progress, float lineWidth, platform::ui::Color barColor,
                            platform::ui::Color progressColor);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const float progress;
    const float lineWidth;
    const platform::ui::Color barColor;
    const platform::ui::Color progressColor;
};

}  // namespace quintarel
