/*
 * Builds an option row's icon and label once, then fills them from an option. Initialisation must
 * finish before configure, which dereferences both views without a check.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuTableViewCell.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuColors.h"

namespace wendrith {

namespace ui = platform::ui;

void ProfileMenuTableViewCell::didInit() {
    TableViewCell::didInit();
    commonInit();
}

void ProfileMenuTableViewCell::commonInit() {
    auto content = contentView();
    iconView_ = ui::make<ui::ImageView>();
    // Centring draws the image unscaled, so an 18-point icon has 1 point free on each side of its
    // 20-point box.
    iconView_->setContentMode(ui::ContentMode::center);
    iconView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(iconView_);
    ui::LayoutConstraint::activate({
        iconView_->topAnchor().constraint(content->topAnchor(), 14),
        iconView_->leadingAnchor().constraint(content->leadingAnchor(), 16),
        iconView_->heightAnchor().constraint(20),
        iconView_->widthAnchor().constraint(20),
    });

    labelView_ = ui::make<ui::Label>();
    content->addSubview(labelView_);
    labelView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // If the named font is unavailable, the label keeps its default one.
    if (auto font = ui::Font::named("SFProText-Regular", 16)) labelView_->setFont(*font);
    labelView_->setTextColor(colorFromHexValue("#181818", labelView_->textColor()));
    // The label must already be in the content view, as constraints need a common ancestor. In a
    // 300-point-wide content view it spans 52 to 284.
    ui::LayoutConstraint::activate({
        labelView_->leadingAnchor().constraint(iconView_->trailingAnchor(), 16),
        labelView_->heightAnchor().constraint(24),
        labelView_->trailingAnchor().constraint(content->trailingAnchor(), -16),
        labelView_->centerYAnchor().constraint(iconView_->centerYAnchor()),
    });
}

void ProfileMenuTableViewCell::configure(const ProfileMenuOption& menuOption) {
    iconView_->setImage(menuOption.icon);
    labelView_->setText(menuOption.label);
    // The identifier follows the displayed text, so changing a label changes it too.
    accessibility().identifier = "profileMenuCell_" + menuOption.label;
    accessibility().traits = ui::AccessibilityTraits::button;
}

}  // namespace wendrith
