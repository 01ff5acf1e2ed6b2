/*
 * Lays out a picture, a heading and an explanation in one centred column that fills the page. The
 * three parts are built first and then moved into the stack, whose own modifiers add the outer
 * margins, the stretch to full size and the page colour, in that order.
 */
#include "Quintarel/Classes/Presentation/Views/Status/FullScreenStatusView.h"

#include "Platform/Declarative/Builders.h"
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"
#include "Ravensel/Extensions/Palette.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

FullScreenStatusView::FullScreenStatusView(std::string imageAssetName, std::string title, std::string description)
    : imageAssetName(std::move(imageAssetName)), title(std::move(title)), description(std::move(description)) {}

dcl::Element FullScreenStatusView::body(dcl::BuildContext&) const {
    // The frame comes before the padding, so the 16 below is added to the picture's 160 and not
    // taken from it: the block is 176 high.
    auto picture =
        dcl::image(packletImage(imageAssetName)).resizable().frame({.width = 160, .height = 160}).padding(ui::Edges::bottom, 16);
    auto heading = dcl::text(title)
                       .font(ui::Font::system(18, ui::FontWeight::bold))
                       .foregroundColor(ColorPalette::gray13())
                       .padding(ui::Edges::horizontal)
                       .lineSpacing(5)
                       .multilineTextAlignment(dcl::TextAlignment::center)
                       .padding(ui::Edges::bottom, 4);
    auto explanation = dcl::text(description)
                           .font(ui::Font::system(16, ui::FontWeight::regular))
                           .foregroundColor(ColorPalette::gray11())
                           .padding(ui::Edges::horizontal)
                           .lineSpacing(5)
                           .multilineTextAlignment(dcl::TextAlignment::center);
    // The background follows the unbounded frame, so the grey covers the whole space offered. Put
    // before it, the colour would reach just as far as the texts and their 100 margins.
    return dcl::vstack({dcl::Alignment::center, std::nullopt}, std::move(picture), std::move(heading),
                       std::move(explanation))
        .padding(ui::Edges::top, 100)
        .padding(ui::Edges::bottom, 100)
        .frame({.maxWidth = dcl::FrameSpec::infinity, .maxHeight = dcl::FrameSpec::infinity,
                .alignment = dcl::Alignment::center})
        .background(ColorPalette::gray3(), ui::Edges::all);
}

}  // namespace quintarel
