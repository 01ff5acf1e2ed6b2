/*
 * Builds the button, opens its sheet and animates its collapse. The constructor only gathers what
 * the configuration supplies; didInit() does the rest, because wiring the tap needs
 * shared_from_this(), which does not work inside a constructor. A tap reaches
 * showMoreActionsHalfSheet(), which joins sheet, presenter and transitioning delegate before
 * presenting. hideTitle() and showTitle() both change the width through setWidth() and lay out the
 * parent within the animation.
 */
#include "Yarrowel/FloatingButton/FloatingMoreActionButton.h"

#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Outside/Marrowind/DesignTokens.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"
#include "Yarrowel/Utilities/YarrowelBundle.h"

namespace yarrowel {

namespace ui = platform::ui;

namespace {

// The design system's text colour of token 15; black if it had none.
ui::Color buttonTextColor() {
    auto token = outside::marrowind::qvdsColorText(15);
    return token ? ui::Color(token->red, token->green, token->blue, token->alpha) : ui::Color::black();
}

}  // namespace

// Members are initialised in the order the class declares them, so that declaration order is what
// fixes the order of the factory calls.
FloatingMoreActionButton::FloatingMoreActionButton(ui::Rect frame, const YarrowelConfiguration& configuration)
    : Button(ui::ButtonType::custom),
      appearance_(configuration.appearance()),
      imageProvider_(configuration.imageProvider()),
      moreActionsPresenterProvider_(configuration.presenterProvider()) {
    setFrame(frame);
}

void FloatingMoreActionButton::didInit() {
    Button::didInit();
    setUpAppearance();
    setUpContent();
}

void FloatingMoreActionButton::setUpAppearance() {
    setTitleColor(buttonTextColor());
    titleLabel()->setFont(ui::Font::named("QuorvaneSans-Bold", 16).value_or(ui::Font::system(ui::Font::labelFontSize)));
    adjustsImageWhenHighlighted = false;
    // Opposite insets shift the title 8 points to the right without narrowing it; the right
    // content inset of 24 instead of 16 makes room for the shift.
    titleEdgeInsets = {0, 8, 0, -8};
    contentEdgeInsets = {12, 16, 12, 24};
    extendedWidth_ = widthAnchor().constraint(116.0);
    shrunkenWidth_ = widthAnchor().constraint(45.0);
    // Only one of the two widths may stay active, since 116 and 45 on the same anchor contradict
    // each other.
    extendedWidth_->setActive(true);
    // Half the collapsed width of 45, so the ends are fully round once the button shrinks.
    layer().setCornerRadius(22.5);
    setBackgroundColor(ui::Color::white());
    layer().setShadowColor(ui::Color::black());
    layer().setShadowOpacity(0.1);
    layer().setShadowOffset({0, 2});
    layer().setShadowRadius(6);
}

void FloatingMoreActionButton::setUpContent() {
    setTitle("Actions");
    if (auto image = moreImage()) setImage(image->withTint(buttonTextColor()));
    // The button holds this action, so capturing it strongly would form a cycle and keep the
    // button alive.
    auto weak = std::weak_ptr(std::static_pointer_cast<FloatingMoreActionButton>(shared_from_this()));
    addAction(
        ui::ControlEvents::touchUpInside,
        [weak](ui::Control&, ui::ControlEvents) {
            if (auto self = weak.lock()) self->showMoreActionsHalfSheet();
        },
        "showMoreActionsHalfSheet");
}

void FloatingMoreActionButton::setHighlighted(bool highlighted) {
    Button::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? ui::Color::rgb255(0xEC, 0xEB, 0xEA) : ui::Color::white());
}

void FloatingMoreActionButton::showMoreActionsHalfSheet() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto source = dataSource.lock();
    auto pickDelegate = delegate.lock();
    if (!source || !pickDelegate) return;
    auto sheet = ui::make<MoreActionsViewController>(source, pickDelegate, appearance_, imageProvider_);
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::custom);
    auto presenter = moreActionsPresenterProvider_->presentingController(*this);
    if (!presenter) return;
    // The member keeps the delegate alive after this method returns, until the next sheet replaces
    // it. It is set on the sheet before present(), so that it is in place when the custom
    // presentation starts.
    halfSheetTransitioningDelegate_ = std::make_shared<drellick::DrellickTransitioningDelegate>(sheet, presenter);
    sheet->setTransitioningDelegate(halfSheetTransitioningDelegate_);
    presenter->present(sheet, true);
}

void FloatingMoreActionButton::setWidth(bool extended) {
    if (extendedWidth_) extendedWidth_->setActive(extended);
    if (shrunkenWidth_) shrunkenWidth_->setActive(!extended);
    // Collapsed, 45 less twice 14.5 leaves 16 points for the icon; extended, 116 less 16 and 24
    // leaves 76 for icon and title.
    contentEdgeInsets = extended ? ui::EdgeInsets{12, 16, 12, 24} : ui::EdgeInsets{12, 14.5, 12, 14.5};
}

void FloatingMoreActionButton::hideTitle(ui::View& parentView) {
    // Settles layout already pending, so that only the width change is animated below.
    parentView.layoutIfNeeded();
    auto title = titleLabel();
    ui::animate(ui::Seconds{0.15}, [title] { title->setAlpha(0); });
    auto self = std::static_pointer_cast<FloatingMoreActionButton>(shared_from_this());
    auto parent = parentView.shared_from_this();
    ui::animate(ui::Seconds{0.3}, [self, parent] {
        self->setWidth(false);
        parent->layoutIfNeeded();
    });
}

void FloatingMoreActionButton::showTitle(ui::View& parentView) {
    parentView.layoutIfNeeded();
    auto self = std::static_pointer_cast<FloatingMoreActionButton>(shared_from_this());
    auto parent = parentView.shared_from_this();
    ui::animate(ui::Seconds{0.3}, [self, parent] {
        self->setWidth(true);
        parent->layoutIfNeeded();
    });
    auto title = titleLabel();
    // The delay of 0.15 s plus the fade of 0.15 s ends together with the 0.3 s widening, so the
    // title starts to appear halfway through.
    ui::animate(ui::Seconds{0.15}, ui::Seconds{0.15}, ui::AnimationOptions::none, [title] { title->setAlpha(1); });
}

}  // namespace yarrowel
