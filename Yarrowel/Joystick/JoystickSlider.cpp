/*
 * Lays out a bar centred in a slider and slides an indicator along it. The slider starts at alpha
 * 0, colours the bar from the appearance and sizes it in its own layout pass; the bar's pass then
 * stretches the indicator, whose height is 0 until that happens.
 */
#include "Yarrowel/Joystick/JoystickSlider.h"

#include "Platform/UI/LayoutConstraint.h"

namespace yarrowel {

namespace ui = platform::ui;

JoystickSliderBar::JoystickSliderBar() : indicator_(ui::make<ui::View>(ui::Rect{{0, 0}, {100, 0}})) {}

void JoystickSliderBar::didInit() {
    View::didInit();
    indicator_->setBackgroundColor(ui::Color::rgb255(0x16, 0x32, 0x5C));
    addSubview(indicator_);
}

void JoystickSliderBar::moveIndicator(double x) {
    const ui::Rect frame = indicator_->frame();
    const double half = frame.size.width / 2, barWidth = this->frame().size.width;
    double left = x - half;
    // With a bar 200 wide and an indicator 100 wide, x = 180 gives 230 > 200, so left becomes 100;
    // x = 30 gives -20, so left becomes 0.
    if (x + half > barWidth) {
        left = barWidth - frame.size.width;
    } else if (x - half < 0) {
        left = 0;
    }
    indicator_->setFrame({{left, frame.origin.y}, frame.size});
}

void JoystickSliderBar::layoutSubviews() {
    View::layoutSubviews();
    // The origin goes back to 0 here, so a position set by moveIndicator lasts until the next
    // layout pass.
    indicator_->setFrame({{0, 0}, {indicator_->frame().size.width, frame().size.height}});
}

JoystickSlider::JoystickSlider(std::shared_ptr<const YarrowelAppearance> appearance)
    : bar_(ui::make<JoystickSliderBar>()), apperance_(std::move(appearance)) {}

void JoystickSlider::didInit() {
    View::didInit();
    setAlpha(0);
    setBackgroundColor(ui::Color::white());
    addSubview(bar_);
    bar_->layer().setCornerRadius(2);
    bar_->setBackgroundColor(apperance_->defaultColor);
    bar_->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        bar_->heightAnchor().constraint(5.0),
        bar_->widthAnchor().constraint(widthAnchor(), 0.8),
        bar_->centerYAnchor().constraint(centerYAnchor()),
        bar_->centerXAnchor().constraint(centerXAnchor()),
    });
}

void JoystickSlider::layoutSubviews() {
    View::layoutSubviews();
    const ui::Size size = frame().size;
    bar_->setFrame({{size.width * 0.1, (size.height - 5) / 2}, {size.width * 0.8, 5}});
}

}  // namespace yarrowel
