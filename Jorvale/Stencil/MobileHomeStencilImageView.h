// The UI-kit stencil of a home card: the "titleStencil" image (unless left out) above three columns of the
// "columnStencil" image, from the kit's bundle. It starts hidden and nearly transparent (alpha 0.01); a
// card's controller attaches and pulses it through StencilImageViewDisplayable.
//
// Layout (constraints, activated when the view is made):
//   title   top and leading to the view, 229 x 37;
//   columns a horizontal stack filling equally, each column 73 x 118 with its image aspect-fit, 70.94
//           wide and pinned to the column's top, leading and bottom edges;
//   stack   23 below the title (at the view's top without a title), leading, trailing and bottom to the
//           view.
// A missing image leaves its image view empty; the constraints are the same.
//
// Thread safety: main thread only, like every view.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/View.h"

namespace jorvale {

class JORVALE_EXPORT MobileHomeStencilImageView : public platform::ui::View {
public:
    // Made with ui::make<MobileHomeStencilImageView>(hideTitle); true leaves out the title image.
    explicit MobileHomeStencilImageView(bool hideTitle);

    void didInit() override;

private:
    std::shared_ptr<platform::ui::View> addTitle();
    void addColumns(const std::shared_ptr<platform::ui::View>& title);

    const bool hideTitle_;
};

}  // namespace jorvale
