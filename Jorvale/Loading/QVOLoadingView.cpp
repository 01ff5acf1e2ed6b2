/*
 * Shows and hides a loading bar by counting requests. show() queues countAndAct, which changes the
 * count and then either attaches and reveals the bar or hides it; the end of the hide fade undoes
 * both, removing the sweep, the superview link and the constraints. The count, the constraints and
 * the laser's animating flag are shared by these steps and have no lock, because the steps run on
 * the main queue.
 */
#include "Jorvale/Loading/QVOLoadingView.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"

#include <chrono>

namespace jorvale {

namespace ui = platform::ui;
using platform::dispatch::DispatchQueue;

namespace {

constexpr ui::Seconds kFadeDuration{0.02};
constexpr std::chrono::milliseconds kRevealDelay{300};

double mainScreenWidth() { return ui::Application::shared().mainScreen().bounds.size.width; }

}  // namespace

QVOLoadingView::QVOLoadingView(ui::Rect) : View(ui::Rect{{0, 0}, {mainScreenWidth(), barHeight}}) {}

void QVOLoadingView::didInit() {
    View::didInit();
    setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleBottomMargin);
    userInteractionEnabled = false;
    setAlpha(0);
    layer().setMasksToBounds(true);
    laserView_ = ui::make<QVOBlueLaser>(ui::Rect{{0, 0}, {mainScreenWidth(), bounds().size.height}});
    laserView_->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth);
    addSubview(laserView_);
    bringSubviewToFront(*laserView_);
}

void QVOLoadingView::show(bool shouldShow, bool shouldDelay) {
    DispatchQueue::main()->async(
        [self = self(), shouldShow, shouldDelay] { self->countAndAct(shouldShow, shouldDelay); });
}

void QVOLoadingView::setPrimaryLoadingColor(const ui::Color& color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    primaryLoadingColor_ = color;
    // Needs the laser that didInit creates, so the colour can be set only after that.
    laserView_->applyColor(color);
}

std::shared_ptr<QVOLoadingView> QVOLoadingView::self() {
    return std::static_pointer_cast<QVOLoadingView>(shared_from_this());
}

void QVOLoadingView::countAndAct(bool shouldShow, bool shouldDelay) {
    // The count may go below zero, and later shows must first make up for it: hide, hide, show
    // gives -1, -2, -1, and that show returns at the second test without attaching. With show,
    // show, hide the count is 1 and the bar stays.
    queueCount_ += shouldShow ? 1 : -1;
    if (!shouldShow) {
        if (queueCount_ <= 0) hide();
        return;
    }
    if (queueCount_ <= 0) return;
    attach();
    if (shouldDelay) {
        DispatchQueue::main()->asyncAfter(kRevealDelay, [self = self()] { self->reveal(); });
    } else {
        reveal();
    }
}

void QVOLoadingView::attach() {
    // While attached, further shows keep the present container and do not ask the delegate again.
    if (superview()) return;
    auto owner = delegate.lock();
    auto container = owner ? owner->containerViewFor(*this) : nullptr;
    if (!container) return;
    const double height = bounds().size.height;
    // In a container 800 high, a bar 3 high is placed at y = 800 - 3 = 797.
    setFrame({{0, container->bounds().size.height - height}, {mainScreenWidth(), height}});
    // Runs before addSubview, so this bar is not in the list and does not hide itself. The hides
    // are queued, so no other bar changes during the loop; each loses one from its count, and one
    // at 2 drops to 1 and stays.
    for (const auto& subview : container->subviews()) {
        if (auto other = std::dynamic_pointer_cast<QVOLoadingView>(subview)) {
            DispatchQueue::main()->async([other] { other->countAndAct(false, false); });
        }
    }
    container->addSubview(self());
    setTranslatesAutoresizingMaskIntoConstraints(false);
    if (constraintArray_) return;
    constraintArray_ = {leadingAnchor().constraint(container->leadingAnchor()),
                        trailingAnchor().constraint(container->trailingAnchor()),
                        heightAnchor().constraint(frame().size.height),
                        bottomAnchor().constraint(container->bottomAnchor())};
    ui::LayoutConstraint::activate(*constraintArray_);
}

void QVOLoadingView::reveal() {
    // The flag keeps repeated shows from adding a second sweep; the fade-in runs either way.
    if (!laserView_->animating) {
        laserView_->startSweep();
        laserView_->animating = true;
    }
    ui::animate(kFadeDuration, [self = self()] { self->setAlpha(1.0); });
}

void QVOLoadingView::hide() {
    ui::animate(
        kFadeDuration, [self = self()] { self->setAlpha(0.0); },
        [self = self()](bool) {
            self->laserView_->gradientLayer().removeAllAnimations();
            self->laserView_->animating = false;
            self->removeFromSuperview();
            if (!self->constraintArray_) return;
            ui::LayoutConstraint::deactivate(*self->constraintArray_);
            self->constraintArray_.reset();
        });
}

}  // namespace jorvale
