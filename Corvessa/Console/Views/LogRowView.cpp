/*
 * Draws one record as header, message and footer, stacked from the leading edge. The level picks
 * the badge fill, the message colour and the sign in front of the message, while the enum names
 * are upper-cased for display only. The row hands header and footer just the values they draw, so
 * neither needs the whole record.
 */
#include "Corvessa/Console/Views/LogRowView.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Pasteboard.h"

#include <algorithm>
#include <cctype>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

std::string upperCased(std::string text) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF, which a plain char holding a non-ASCII byte can be. The mapping goes byte by byte,
    // so "warning" becomes "WARNING".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

ui::Color levelBackgroundColor(LogLevel level) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a level is added; a value outside the three gets a clear background.
    switch (level) {
        case LogLevel::info: return ui::Color::rgb255(191, 222, 254);
        case LogLevel::warning: return ui::Color::rgb255(248, 200, 180);
        case LogLevel::error: return ui::Color::rgb255(248, 184, 195);
    }
    return ui::Color::clear();
}

ui::Color messageColor(LogLevel level) {
    switch (level) {
        case LogLevel::info: return ui::Color::system(ui::SystemColor::label);
        case LogLevel::warning: return ui::Color::rgb255(247, 133, 35);
        case LogLevel::error: return ui::Color::rgb255(237, 77, 109);
    }
    return ui::Color::system(ui::SystemColor::label);
}

// The message behind the level's sign and a blank; info has neither.
std::string formattedLogMessage(const ConsoleLog& log) {
    return log.level == LogLevel::info ? log.message : symbol(log.level) + " " + log.message;
}

}  // namespace

d::Element logTagLabel(d::Element content) {
    // Padding comes before the fill so that the grey also covers the margin, and the clip comes
    // last so that it rounds the filled area.
    return std::move(content)
        .padding(5)
        .background(ui::Color::rgb255(230, 230, 230))
        .foregroundColor(ui::Color::rgb255(140, 140, 140))
        .font(ui::Font::system(9))
        .clipShape(d::roundedRectangle(5, d::CornerStyle::continuous));
}

d::Element LogRowHeaderView::body(d::BuildContext&) const {
    auto badge = d::text(upperCased(rawValue(level_)))
                     .font(ui::Font::system(10))
                     .foregroundColor(ui::Color::black())
                     .padding(5)
                     .background(levelBackgroundColor(level_))
                     .clipShape(d::roundedRectangle(10, d::CornerStyle::continuous));
    return d::hstack({}, std::move(badge),
                     d::text(timestamp_)
                         .font(ui::Font::style(ui::TextStyle::caption))
                         .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel)),
                     d::spacer());
}

d::Element LogRowFooterView::body(d::BuildContext&) const {
    return d::hstack({}, logTagLabel(d::text(upperCased(rawValue(subsystem_)))),
                     logTagLabel(d::text(upperCased(rawValue(category_)))));
}

d::Element LogRowView::body(d::BuildContext&) const {
    // nullopt lifts the line limit, so a long message is not cut to a fixed number of lines.
    auto message = d::text(formattedLogMessage(log_))
                       .lineLimit(std::nullopt)
                       .font(ui::Font::system(16))
                       .foregroundColor(messageColor(log_.level))
                       .padding(ui::Edges::vertical, 3);
    // The description is made at build time and owned by the closure, so a later copy needs
    // neither the row nor the record.
    auto copy = d::button(
        "Copy", [description = log_.description()] { ui::Application::shared().pasteboard().setString(description); });
    return d::vstack({d::Alignment::leading}, d::component<LogRowHeaderView>(log_.level, log_.timestamp()), d::spacer(),
                     std::move(message), d::spacer(), d::component<LogRowFooterView>(log_.subsystem, log_.category))
        .padding(ui::Edges::vertical, 3)
        .contextMenu({std::move(copy)});
}

}  // namespace corvessa
