/*
 * Builds the online row from the shared row parts: an icon beside a line of one or three texts,
 * depending on whether a message was given. Unlike the offline row, it marks its texts for
 * accessibility.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusOnlineView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/Declarative/Builders.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusRowParts.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

PackletStatusOnlineView::PackletStatusOnlineView(std::string message) : message(std::move(message)) {}

dcl::Element PackletStatusOnlineView::body(dcl::BuildContext&) const {
    std::vector<dcl::Element> texts{dcl::text(localized("ONLINE_CONNECTION_STATUS", "Online"))
                                        .font(ui::Font::system(14, ui::FontWeight::semibold))
                                        .accessibilityIdentifier("connection_status")
                                        .padding(ui::Edges::leading, 4)};
    if (!message.empty()) {
        // The dot is decoration, so it is hidden from accessibility and does not come between the
        // label and the update text there.
        texts.push_back(status_row::separator().accessibilityHidden(true));
        texts.push_back(status_row::message(message).accessibilityIdentifier("last_updated_text"));
    }
    // The outer spacing of 12 parts icon and text, the inner one of 4 the texts themselves; the
    // colour covers the whole inner stack.
    return dcl::hstack({dcl::Alignment::center, 12}, status_row::connectionIcon("online-icon"),
                       dcl::stack(dcl::ElementKind::hstack, {dcl::Alignment::center, 4}, std::move(texts))
                           .foregroundColor(jorvale::ColorPalette::salem()));
}

}  // namespace quintarel
