/*
 * Turns three live counts into one line of text beside a reverse button. The counts are read
 * through their bindings on each build and nothing is stored here, so the text is as current as
 * the last build; a press only calls the action handed in.
 */
#include "Corvessa/Console/Views/ConsoleLogsToolbar.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Label.h"

#include <vector>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

std::string warningErrorString(int logCount, int warningCount, int errorCount) {
    std::vector<std::string> parts;
    if (logCount > 0) parts.push_back("\U0001FAB5" + std::to_string(logCount));
    if (warningCount > 0) parts.push_back("\u26A0\uFE0F" + std::to_string(warningCount));
    if (errorCount > 0) parts.push_back("\U0001F4A5" + std::to_string(errorCount));
    std::string text;
    // The blanks go in front of a part only once text has content, so none lead or trail: counts
    // 12, 0, 3 give the log part, two blanks and the error part.
    for (const auto& part : parts) text += (text.empty() ? "" : "  ") + part;
    return text;
}

d::Element ConsoleLogsToolbar::body(d::BuildContext&) const {
    const int logs = logCount_.get(), warnings = warningCount_.get(), errors = errorCount_.get();
    auto counts =
        logs != 0 || warnings != 0 || errors != 0 ? d::text(warningErrorString(logs, warnings, errors)) : d::empty();
    auto reverse =
        d::button(reverseAction_, d::label("Reverse order", ui::Image::system("arrow.up.arrow.down.circle")));
    return d::hstack({}, std::move(counts), d::spacer(), std::move(reverse))
        .padding()
        .font(ui::Font::style(ui::TextStyle::subheadline))
        .overlay(d::divider(), d::Alignment::top);
}

}  // namespace corvessa
