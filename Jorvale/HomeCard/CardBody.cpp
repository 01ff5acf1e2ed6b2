/*
 * Chooses between a content's normal body and its empty-state stack, outside the CardBody template
 * so that it works through the CardBodyDisplayable interface.
 */
#include "Jorvale/HomeCard/CardBody.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/Declarative/Builders.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

declarative::Element cardBodyContent(const CardBodyDisplayable& content, EmptyCardState state) {
    // Returns before the message and footer are asked for, so they are not built in this state.
    if (state == EmptyCardState::none) return content.normalBody();
    const auto message = content.emptyStateMessage();
    auto footer = content.footer();
    // A missing part becomes an empty element. The 12 below the message belongs to the text and
    // goes with it.
    return declarative::vstack({declarative::Alignment::leading, 0},
                               message ? declarative::text(*message)
                                             .font(ui::Font::system(16, ui::FontWeight::regular))
                                             .foregroundColor(ColorPalette::gray9())
                                             .padding(ui::EdgeInsets{0, 16, 12, 16})
                                       : declarative::empty(),
                               footer ? std::move(*footer) : declarative::empty())
        .frame({.minWidth = 0, .maxWidth = declarative::FrameSpec::infinity, .alignment = declarative::Alignment::leading});
}

}  // namespace jorvale
