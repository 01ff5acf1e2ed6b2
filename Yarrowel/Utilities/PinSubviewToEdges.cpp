/*
 * Makes one view fill another by tying four pairs of anchors together.
 */
#include "Yarrowel/Utilities/PinSubviewToEdges.h"

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

namespace yarrowel {

void pinSubviewToEdges(platform::ui::View& view, platform::ui::View& subview) {
    // Left on, the constraints derived from the subview's frame could conflict with the four
    // activated below.
    subview.setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::ui::LayoutConstraint::activate({
        subview.topAnchor().constraint(view.topAnchor()),
        subview.leadingAnchor().constraint(view.leadingAnchor()),
        subview.trailingAnchor().constraint(view.trailingAnchor()),
        subview.bottomAnchor().constraint(view.bottomAnchor()),
    });
}

}  // namespace yarrowel
