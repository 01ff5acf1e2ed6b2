/*
 * Stacks two caller-supplied builders into a card, calling both each time the body is built, so
 * neither may be an empty std::function.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletCardView.h"

#include "Platform/Declarative/Builders.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

PackletCardView::PackletCardView(Builder header, Builder content)
    : header(std::move(header)), content(std::move(content)) {}

PackletCardView::PackletCardView(Builder content) : PackletCardView([] { return dcl::empty(); }, std::move(content)) {}

dcl::Element PackletCardView::body(dcl::BuildContext&) const {
    // The clip comes after the background so that the corners cut the white area too; the header
    // stays outside both.
    return dcl::vstack({dcl::Alignment::leading, 0}, header(),
                       content()
                           .frame({.maxWidth = dcl::FrameSpec::infinity, .alignment = dcl::Alignment::leading})
                           .background(ui::Color::white(), ui::Edges::all)
                           .clipShape(dcl::roundedRectangle(8, dcl::CornerStyle::continuous)));
}

}  // namespace quintarel
