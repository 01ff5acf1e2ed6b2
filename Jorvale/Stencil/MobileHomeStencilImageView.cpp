/*
 * Builds the stencil's whole view tree during didInit(). addTitle() returns the title view or
 * null, and addColumns() uses that result to decide what the column stack hangs from. The view is
 * left hidden, so whoever attaches it must also un-hide it.
 */
#include "Jorvale/Stencil/MobileHomeStencilImageView.h"

#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/StackView.h"

namespace jorvale {

namespace ui = platform::ui;

namespace {

constexpr double kTitleHeight = 37, kTitleWidth = 229, kTitleToColumns = 23;
constexpr ui::Rect kColumnFrame{{0, 0}, {73, 118}};
constexpr double kColumnImageWidth = 70.94;
constexpr int kColumnCount = 3;

std::shared_ptr<ui::ImageView> stencilImage(std::string_view name) {
    return ui::make<ui::ImageView>(ui::Image::named(name, jorvaleBundle()));
}

// Builds one column with its image pinned on three sides and a fixed image width. At the initial
// column width of 73, an image 70.94 wide leaves 2.06 points free on the trailing side.
std::shared_ptr<ui::View> makeColumn() {
    auto column = ui::make<ui::View>(kColumnFrame);
    auto image = stencilImage("columnStencil");
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    column->addSubview(image);
    image->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({image->topAnchor().constraint(column->topAnchor()),
                                    image->leadingAnchor().constraint(column->leadingAnchor()),
                                    image->bottomAnchor().constraint(column->bottomAnchor()),
                                    image->widthAnchor().constraint(kColumnImageWidth)});
    return column;
}

}  // namespace

// Only stores the choice; the subviews are built later, in didInit().
MobileHomeStencilImageView::MobileHomeStencilImageView(bool hideTitle) : hideTitle_(hideTitle) {}

void MobileHomeStencilImageView::didInit() {
    View::didInit();
    setHidden(true);
    // The title must be in the view first, because the stack's top constraint refers to it and
    // both need a common ancestor when it is activated.
    addColumns(addTitle());
    setAlpha(0.01);
}

std::shared_ptr<ui::View> MobileHomeStencilImageView::addTitle() {
    auto title = stencilImage("titleStencil");
    // Null tells addColumns() to pin the stack to the view's own top.
    if (hideTitle_) return nullptr;
    addSubview(title);
    title->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({title->topAnchor().constraint(topAnchor()),
                                    title->leadingAnchor().constraint(leadingAnchor()),
                                    title->heightAnchor().constraint(kTitleHeight),
                                    title->widthAnchor().constraint(kTitleWidth)});
    return title;
}

void MobileHomeStencilImageView::addColumns(const std::shared_ptr<ui::View>& title) {
    auto stack = ui::make<ui::StackView>();
    for (int column = 0; column < kColumnCount; ++column) stack->addArrangedSubview(makeColumn());
    stack->axis = ui::Axis::horizontal;
    // The stack divides its width equally, so columns may end up wider or narrower than the 73
    // they start with, while each image keeps its width of 70.94.
    stack->distribution = ui::StackDistribution::fillEqually;
    addSubview(stack);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    // With a title the columns start 37 + 23 = 60 points below the view's top; without one they
    // start at 0.
    ui::LayoutConstraint::activate({title ? stack->topAnchor().constraint(title->bottomAnchor(), kTitleToColumns)
                                          : stack->topAnchor().constraint(topAnchor()),
                                    stack->leadingAnchor().constraint(leadingAnchor()),
                                    stack->trailingAnchor().constraint(trailingAnchor()),
                                    stack->bottomAnchor().constraint(bottomAnchor())});
}

}  // namespace jorvale
