/*
 * Draws a status symbol beside a label; iconName() first reduces the given icon to a known name,
 * so body() has only the spinner and the image case to handle.
 */
#include "Ravensel/BaseComponents/QuorvaneTimelineEvent.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Ravensel/Utilities/RavenselBundle.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

std::string QuorvaneTimelineEvent::iconName() const {
    // An absent icon compares unequal to every name and so ends up as "complete".
    for (const char* name : {"spinner", "start", "search", "error"}) {
        if (icon == name) return name;
    }
    return "complete";
}

d::Element QuorvaneTimelineEvent::body(d::BuildContext&) const {
    const auto name = iconName();
    // "start" loads "event_start". If the bundle lacks the image, an empty one takes its place,
    // and the 16 by 16 frame below still holds the label's position.
    auto symbol = name == "spinner"
                      ? d::progressView()
                      : d::image(ui::Image::named("event_" + name, ravenselBundle()).value_or(ui::Image()));
    return d::hstack(d::StackSpec{d::Alignment::center, 8}, std::move(symbol).frame({.width = 16, .height = 16}),
                     d::text(label).font(ui::Font::system(14, ui::FontWeight::regular)))
        .padding(ui::Edges::leading, 7);
}

}  // namespace ravensel
