/*
 * Builds the half sheet's header from a title kept since construction. The constructor only stores
 * the title; didInit() then runs commonInit(), which reads the appearance providers, creates the
 * subviews, adds them and finally ties them together with constraints.
 */
#include "Drellick/Presentable/DrellickHeaderView.h"

#include "Drellick/Presentable/DrellickAppearance.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"

namespace drellick {

namespace ui = platform::ui;

DrellickHeaderView::DrellickHeaderView(std::optional<std::string> title) : initialTitle_(std::move(title)) {}

// The building waits for didInit() because a virtual call made in the constructor would not reach
// a subclass's commonInit().
void DrellickHeaderView::didInit() {
    View::didInit();
    commonInit(initialTitle_);
}

void DrellickHeaderView::commonInit(const std::optional<std::string>& title) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    setBackgroundColor(DrellickAppearance::actionBarTitleBackground());
    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel_->setText(title.value_or(""));
    titleLabel_->setFont(DrellickAppearance::titleFont());
    titleLabel_->setTextColor(DrellickAppearance::titleColor());
    handleBar_ = ui::make<ui::View>();
    // Half of the bar's height of 6, so its ends are fully round.
    handleBar_->layer().setCornerRadius(3);
    handleBar_->setBackgroundColor(DrellickAppearance::actionBarHandleBar());
    handleBar_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBorder_ = ui::make<ui::View>();
    bottomBorder_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBorder_->setBackgroundColor(DrellickAppearance::actionBarTitleBottomBorder());
    // The border goes in first, so the title and the handle bar lie above it where they overlap.
    addSubview(bottomBorder_);
    addSubview(titleLabel_);
    addSubview(handleBar_);
    // Downwards from the top: the bar covers 8 to 14 and the title 22 to 42. At the default header
    // height of 51 that leaves 9 points, the last of them the border. The subviews are already
    // added, so the constraints join views of one hierarchy.
    ui::LayoutConstraint::activate({
        handleBar_->topAnchor().constraint(topAnchor(), 8),
        handleBar_->centerXAnchor().constraint(centerXAnchor()),
        handleBar_->widthAnchor().constraint(48.0),
        handleBar_->heightAnchor().constraint(6.0),
        titleLabel_->topAnchor().constraint(handleBar_->bottomAnchor(), 8),
        titleLabel_->centerXAnchor().constraint(centerXAnchor()),
        titleLabel_->heightAnchor().constraint(20.0),
        bottomBorder_->heightAnchor().constraint(1.0),
        bottomBorder_->leadingAnchor().constraint(leadingAnchor()),
        bottomBorder_->trailingAnchor().constraint(trailingAnchor()),
        bottomBorder_->bottomAnchor().constraint(bottomAnchor()),
    });
}

}  // namespace drellick
