/*
 * Lays out the consent text and its switch side by side in the base view's inner container. The
 * constructor makes both controls, and commonInit() styles them, adds them and then ties them
 * together. The switch is placed against the container, and the text takes the width that is left.
 */
#include "Lorrimel/Views/FeedbackToggleView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

FeedbackToggleView::FeedbackToggleView(ui::Rect frame)
    : FeedbackContentBaseView(frame), label_(ui::make<ui::Label>()), toggle_(ui::make<ui::Switch>()) {}

void FeedbackToggleView::commonInit() {
    FeedbackContentBaseView::commonInit();
    label_->setTranslatesAutoresizingMaskIntoConstraints(false);
    label_->setText("It\u2019s OK if Quorvane contacts me for more information about my feedback");
    label_->setFont(ui::Font::system(14, ui::FontWeight::regular));
    label_->setTextColor(jorvale::UIColorPalette::gray11());
    label_->numberOfLines = 0;
    toggle_->setTranslatesAutoresizingMaskIntoConstraints(false);
    toggle_->onTintColor = jorvale::UIColorPalette::brandAccessible();
    toggle_->accessibility().isElement = true;
    const auto& container = innerContainer();
    // Both go into the container before the constraints are activated, because a constraint needs
    // its two views to share an ancestor.
    container->addSubview(label_);
    container->addSubview(toggle_);
    // The label gets the container's width less 99 (12 + 24 + 51 + 12): 276 in a container 375
    // wide. A centred switch 31 high with at least 13 above it makes the container at least 57
    // high.
    ui::LayoutConstraint::activate({
        label_->leadingAnchor().constraint(container->leadingAnchor(), 12),
        label_->trailingAnchor().constraint(toggle_->leadingAnchor(), -24),
        label_->centerYAnchor().constraint(toggle_->centerYAnchor()),
        toggle_->trailingAnchor().constraint(container->trailingAnchor(), -12),
        toggle_->topAnchor().constraintGreaterThanOrEqual(container->topAnchor(), 13),
        toggle_->centerYAnchor().constraint(container->centerYAnchor()),
        toggle_->widthAnchor().constraint(51),
        toggle_->heightAnchor().constraint(31),
    });
}

}  // namespace lorrimel
