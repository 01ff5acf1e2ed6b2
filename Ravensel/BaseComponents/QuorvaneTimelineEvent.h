// One line of an activity timeline: a 16-point status icon, or a spinner while the step runs, then the
// label. Icons "start", "search" and "error" show the framework's image "event_<icon>", "spinner" the
// activity indicator, anything else (none included) "event_complete". Each build shows the arguments it
// was made with.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneTimelineEvent final : public platform::declarative::Component {
public:
    QuorvaneTimelineEvent(std::string label, std::optional<std::string> icon)
        : label(std::move(label)), icon(std::move(icon)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // "spinner", "start", "search", "error", else "complete" (exact, case-sensitive).
    std::string iconName() const;

    const std::string label;
    const std::optional<std::string> icon;
};

}  // namespace ravensel
