/*
 * Sets up a horizontal gradient layer as a beam and sweeps it across the view by animating its
 * position, while the layer's own frame stays where the constructor put it.
 */
#include "Jorvale/Loading/QVOBlueLaser.h"

#include <cmath>

namespace jorvale {

namespace ui = platform::ui;

QVOBlueLaser::QVOBlueLaser(ui::Rect frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    gradientLayer_->startPoint = {0, 0.5};
    gradientLayer_->endPoint = {1, 0.5};
    layer().addSublayer(gradientLayer_);
    layer().setMasksToBounds(true);
    gradientLayer_->setFrame({{-2 * frame.size.width, 0}, {beamWidth, frame.size.height}});
}

void QVOBlueLaser::applyColor(const ui::Color& color) {
    primaryColor_ = color;
    const ui::Color clearWhite(1, 1, 1, 0);
    gradientLayer_->colors = {clearWhite, color, clearWhite};
}

void QVOBlueLaser::startSweep() {
    // For a view 375 wide, width is 385 and the beam's centre runs from floor(-192.5) = -193 to
    // floor(577.5) = 577. The size is read here, so a later resize does not change a running
    // sweep.
    const double width = frame().size.width + 10;
    const double height = frame().size.height;
    ui::BasicAnimation sweep;
    sweep.keyPath = "position";
    sweep.from = ui::Point{std::floor(-width / 2), height / 2};
    sweep.to = ui::Point{std::floor(1.5 * width), height / 2};
    sweep.duration = ui::Seconds{1.5};
    sweep.repeatCount = ui::BasicAnimation::repeatForever;
    gradientLayer_->addAnimation(std::move(sweep));
}

}  // namespace jorvale
