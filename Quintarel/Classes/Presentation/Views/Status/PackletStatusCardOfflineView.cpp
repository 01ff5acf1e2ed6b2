/*
 * Builds the offline row from the shared row parts: an icon beside a line of text whose length
 * depends on the message given at construction.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusCardOfflineView.h"

#include "Platform/Declarative/Builders.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusRowParts.h"
#include "Ravensel/Extensions/Palette.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

PackletStatusCardOfflineView::PackletStatusCardOfflineView(std::string message) : message(std::move(message)) {}

dcl::Element PackletStatusCardOfflineView::body(dcl::BuildContext&) const {
    // The children are collected in a vector because their number is known only at run time: one
    // for an empty message, three otherwise.
    std::vector<dcl::Element> texts{dcl::text(localized("OFFLINE_CONNECTION_STATUS", "Offline"))
                                        .font(ui::Font::system(14, ui::FontWeight::semibold))
                                        .padding(ui::Edges::leading, 4)};
    // Separator and message are added together, so an empty message leaves no dangling dot after
    // the label.
    if (!message.empty()) {
        texts.push_back(status_row::separator());
        texts.push_back(status_row::message(message));
    }
    // The colour is set on the inner stack, so label, separator and message share it.
    return dcl::hstack({dcl::Alignment::center, 12}, status_row::connectionIcon("offline-icon"),
                       dcl::vstack({dcl::Alignment::leading, std::nullopt},
                                   dcl::stack(dcl::ElementKind::hstack, {dcl::Alignment::center, 4}, std::move(texts))
                                       .foregroundColor(ravensel::ColorPalette::gray13())));
}

}  // namespace quintarel
