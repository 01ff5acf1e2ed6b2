/*
 * Shows one bar entry and turns touches on its button into picks for the delegate. didInit()
 * builds the subviews, wires the button, asks for the icons and queues the first content; changes
 * of role and arriving icons then go through applyContent(), which defers refresh() to the main
 * queue. invert() bypasses that queue and draws at once. One counter, generation_, orders the two
 * routes: a deferred refresh compares its number with invertedAt_ to see whether a later inversion
 * has to stay on screen.
 */
#include "Yarrowel/ActionBar/NativeActionView.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Yarrowel/Images/ActionBarImageUtil.h"
#include "Yarrowel/Images/ImageDrawing.h"
#include "Yarrowel/Utilities/Localized.h"
#include "Yarrowel/Utilities/YarrowelBundle.h"

namespace yarrowel {

namespace ui = platform::ui;

namespace {

const std::string kIdentifierPrefix = "quorvane1:actionBar:";

}  // namespace

// textColor_ reads the member appearance_, which is declared earlier and so already set; the
// argument has been moved from by then. The appearance must not be null.
NativeActionView::NativeActionView(ActionModel action, std::shared_ptr<const YarrowelAppearance> appearance,
                                   std::shared_ptr<YarrowelImageProvider> imageProvider)
    : action_(std::move(action)),
      appearance_(std::move(appearance)),
      imageProvider_(std::move(imageProvider)),
      textColor_(appearance_->moreActionsTextColor) {}

// The set-up runs here and not in the constructor because shared_from_this() needs an owning
// shared_ptr. buildSubviews() comes before the steps that use the button and the label.
void NativeActionView::didInit() {
    View::didInit();
    buildSubviews();
    connectButton();
    coverButton_->accessibility().isElement = true;  // a button is offered to assistive technology
    coverButton_->accessibility().label = action_.label();
    accessibility().identifier = kIdentifierPrefix + action_.label();
    loadImages();
    applyContent(isMore_);
}

void NativeActionView::buildSubviews() {
    coverButton_ = ui::make<ui::Button>(ui::ButtonType::custom);
    label_ = ui::make<ui::Label>();
    imageView_ = ui::make<ui::ImageView>();
    // Kept as a member so that setCompact() can change its constant. The width follows the height,
    // so the icon collapses in both directions; the title then starts 12 + 0 + 5 = 17 below the
    // top instead of 12 + 32 + 5 = 49.
    imageViewHeightConstraint_ = imageView_->heightAnchor().constraint(32.0);
    label_->setTextColor(appearance_->actionTextColor);
    label_->setText(action_.label());
    label_->setFont(appearance_->actionTextFont);
    label_->textAlignment = ui::TextAlignment::center;
    label_->numberOfLines = 1;
    label_->setContentMode(ui::ContentMode::center);
    // The button carries the spoken label, so the title is left out to avoid a second reading.
    label_->accessibility().isElement = false;
    imageView_->setContentMode(ui::ContentMode::scaleAspectFit);
    // The button is added last and so lies on top, where it takes the touches. Adding comes before
    // activation because the constraints need a common ancestor.
    for (const std::shared_ptr<ui::View>& part :
         {std::shared_ptr<ui::View>(imageView_), std::shared_ptr<ui::View>(label_),
          std::shared_ptr<ui::View>(coverButton_)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(part);
    }
    ui::LayoutConstraint::activate({
        coverButton_->topAnchor().constraint(topAnchor()),
        coverButton_->bottomAnchor().constraint(bottomAnchor()),
        coverButton_->leadingAnchor().constraint(leadingAnchor()),
        coverButton_->trailingAnchor().constraint(trailingAnchor()),
        imageView_->topAnchor().constraint(topAnchor(), 12),
        imageView_->centerXAnchor().constraint(centerXAnchor()),
        imageView_->widthAnchor().constraint(imageView_->heightAnchor()),
        imageViewHeightConstraint_,
        label_->topAnchor().constraint(imageView_->bottomAnchor(), 5),
        label_->leadingAnchor().constraint(leadingAnchor(), 2),
        label_->trailingAnchor().constraint(trailingAnchor(), -2),
    });
}

void NativeActionView::connectButton() {
    auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionView>(shared_from_this()));
    // Wraps a member function in a handler that holds the view weakly; a strong capture would make
    // a cycle through the button the view owns.
    auto target = [weak](void (NativeActionView::*member)()) {
        return [weak, member](ui::Control&, ui::ControlEvents) {
            if (auto self = weak.lock()) ((*self).*member)();
        };
    };
    coverButton_->addAction(ui::ControlEvents::touchDown, target(&NativeActionView::highlight), "highlight");
    coverButton_->addAction(ui::ControlEvents::touchCancel | ui::ControlEvents::touchUpOutside,
                            target(&NativeActionView::unhighlight), "unhighlight");
    coverButton_->addAction(ui::ControlEvents::touchUpInside, target(&NativeActionView::didSelect), "didSelect");
}

void NativeActionView::loadImages() {
    auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionView>(shared_from_this()));
    ActionBarImageUtil::actionBarImage(
        action_, appearance_, imageProvider_, ui::Application::shared().mainScreen().scale,
        [weak](ActionBarImage pair) {
            platform::dispatch::DispatchQueue::main()->async([weak, pair = std::move(pair)] {
                auto self = weak.lock();
                if (!self) return;
                self->barImage_ = pair;
                // The More look does not use the pair, so a More entry stores it without a
                // refresh.
                if (!self->isMore_) self->applyContent(false);
            });
        });
}

void NativeActionView::applyContent(bool more) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The number is taken when the refresh is queued, not when it runs, so that refresh() can tell
    // whether an invert() came after this call.
    const uint64_t generation = ++generation_;
    auto self = std::static_pointer_cast<NativeActionView>(shared_from_this());
    platform::dispatch::DispatchQueue::main()->async([self, more, generation] { self->refresh(more, generation); });
}

void NativeActionView::refresh(bool more, uint64_t generation) {
    label_->setTextColor(textColor_);
    if (more) {
        // Without a More image the previous icon stays.
        if (auto image = moreImage()) {
            const double side = ActionBarImageUtil::canvasSide();
            imageView_->setImage(circledIconImage(*image, appearance_->actionIconBackgroundColor, {16, 16},
                                                  {side, side}, {side / 2, side / 2},
                                                  ui::Application::shared().mainScreen().scale));
        }
        label_->setText(localizedInMainBundle("MORE_TITLE"));
        accessibility().identifier = kIdentifierPrefix + "More";
        coverButton_->accessibility().label = label_->text();
    } else {
        imageView_->setImage(barImage_ ? std::optional(barImage_->normal) : std::nullopt);
        label_->setText(action_.label());
        accessibility().identifier = kIdentifierPrefix + action_.label();
        coverButton_->accessibility().label = action_.label();
    }
    // If normal() takes 5 and invert() takes 6, refresh 5 finds 6 > 5 and draws the inverted look
    // again over the new text. A later normal() takes 7, finds 6 below it and clears the mark.
    if (invertedAt_ > generation) {
        showInverted();
    } else {
        invertedAt_ = 0;
    }
}

void NativeActionView::setCompact(bool compact) {
    isCompact_ = compact;
    imageView_->setAlpha(compact ? 0 : 1);
    imageViewHeightConstraint_->setConstant(compact ? 0 : 32);
    setNeedsLayout();
}

void NativeActionView::setMore(bool more) {
    DISPATCH_ASSERT_MAIN_THREAD();
    isMore_ = more;
    applyContent(more);
}

void NativeActionView::normal() { applyContent(isMore_); }

void NativeActionView::invert() {
    DISPATCH_ASSERT_MAIN_THREAD();
    invertedAt_ = ++generation_;
    showInverted();
}

void NativeActionView::showInverted() {
    imageView_->setImage(barImage_ ? std::optional(barImage_->inverted) : std::nullopt);
    label_->setTextColor(ui::Color::white());
}

std::string NativeActionView::actionLabel() const { return label_->text().value_or(""); }

void NativeActionView::setPressedOpacity(double opacity) {
    // An alpha of 0 means hidden, as the icon is in compact mode; without the test, releasing the
    // button would bring that icon back.
    if (label_->alpha() > 0) label_->setAlpha(opacity);
    if (imageView_->alpha() > 0) imageView_->setAlpha(opacity);
}

void NativeActionView::highlight() { setPressedOpacity(0.5); }

void NativeActionView::unhighlight() { setPressedOpacity(1); }

// A release inside sends neither of the events bound to unhighlight(), so the press feedback is
// undone here before the delegate hears of the pick.
void NativeActionView::didSelect() {
    unhighlight();
    if (auto target = delegate.lock()) target->didSelectImage(*this);
}

}  // namespace yarrowel
