/*
 * Supplies the building blocks of both status rows, so that icon size and text font stay the same
 * when the card switches rows.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusRowParts.h"

#include "Platform/Declarative/Builders.h"
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"

namespace quintarel::status_row {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

dcl::Element connectionIcon(const std::string& name) {
    // Two frames in a row: the first bounds the picture at 20, the second adds an even margin of 6
    // on each side, (32 - 20) / 2.
    return dcl::image(packletImage(name))
        .resizable()
        .aspectRatio(std::nullopt, dcl::ContentMode::fit)
        .frame({.width = 20, .height = 20})
        .frame({.width = 32, .height = 32});
}

dcl::Element separator() {
    return dcl::text(mainBundleText("\xC2\xB7")).font(ui::Font::system(14, ui::FontWeight::regular));
}

dcl::Element message(const std::string& text) {
    return dcl::text(text).font(ui::Font::system(14, ui::FontWeight::regular));
}

}  // namespace quintarel::status_row
