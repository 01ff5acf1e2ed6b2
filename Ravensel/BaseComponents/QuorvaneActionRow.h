// One row of an action list: the record's icon and its "label" field. Without an icon URL the icon is a
// 32-point circle in the record's colour (#5867E8 without one) under the design system's utility icon 66
// in white. With an icon URL the remote image is shown: alone at 32 points, loaded with the stored cookies
// (the user's session), when the record has no integer "width" or "height" (a custom icon); else at 20
// points over the circle.
//
// Thread safety: a value; built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneActionRow final : public platform::declarative::Component {
public:
    explicit QuorvaneActionRow(RecordRepresentation record);

    // The record's "iconColor" read as hexadecimal, else paletteIndigo50.
    platform::ui::Color iconColor() const;
    // False when "width" or else "height" holds an integer; true otherwise.
    bool isCustomIcon() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const RecordRepresentation record;

private:
    platform::declarative::Element colorCircle() const;
    platform::declarative::Element icon() const;
};

}  // namespace ravensel
