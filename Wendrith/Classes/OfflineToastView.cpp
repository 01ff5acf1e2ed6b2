/*
 * Shows a coloured message box with a close button at the top of a host view. `didInit` builds the
 * box once; `show` then applies the colours and the text and places the toast in the host. The
 * toast neither removes itself nor opens its link: both requests go to the weakly held delegate,
 * and nothing happens once that is gone.
 */
#include "Wendrith/Classes/OfflineToastView.h"

#include "Outside/Marrowind/ColorFromHex.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

#include <utility>

namespace wendrith {

namespace ui = platform::ui;

namespace {

constexpr double kInset = 12;
constexpr double kMinimumHeight = 44;

// The design system's colour of a "#RRGGBB" text; the colours below are all well-formed.
ui::Color hexColor(std::string_view hex) {
    const auto color = outside::marrowind::colorFromHexValue(hex).value_or(outside::marrowind::Color{});
    return ui::Color(color.red, color.green, color.blue, color.alpha);
}

// There is no `default` label, so a compiler can warn when a new type lacks a case. Warning leaves
// the switch and shares the final return with any value outside the enumeration.
ui::Color boxColor(ToastType type) {
    switch (type) {
        case ToastType::success: return hexColor("#2E844A");
        case ToastType::error: return hexColor("#BA0517");
        case ToastType::info: return hexColor("#5C5C5C");
        case ToastType::warning: break;
    }
    return hexColor("#FE9339");
}

}  // namespace

// Only creates the parts. The handlers need `weak_from_this()`, which is empty during
// construction, so the wiring waits for `didInit`.
OfflineToastView::OfflineToastView(ToastType toastType, std::optional<std::string> toastURL)
    : View(ui::Rect{}),
      toastType_(toastType),
      toastURL_(std::move(toastURL)),
      textLabel_(ui::make<ui::Label>()),
      closeButton_(ui::make<ui::Button>(ui::ButtonType::custom)),
      contentView_(ui::make<ui::View>(ui::Rect{})) {}

// The order matters: label and button go into the content view, and the button's constraints refer
// to the label's edges, so the button comes last.
void OfflineToastView::didInit() {
    View::didInit();
    setUpContent();
    setUpLabel();
    setUpCloseButton();
}

void OfflineToastView::setUpContent() {
    contentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView_->layer().setMasksToBounds(true);
    contentView_->layer().setCornerRadius(8);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The view owns the box and the box its recognizer, so a strong capture would form a cycle and
    // keep the toast alive. When the toast is gone the lock gives null, the cast keeps it null and
    // the tap does nothing.
    tap->addTarget([weakSelf = std::weak_ptr<View>(weak_from_this())](ui::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<OfflineToastView>(weakSelf.lock())) self->tapGesture();
    }, "tapGesture");
    contentView_->addGestureRecognizer(std::move(tap));
    addSubview(contentView_);
    ui::LayoutConstraint::activate({contentView_->topAnchor().constraint(topAnchor()),
                                    contentView_->bottomAnchor().constraint(bottomAnchor()),
                                    contentView_->leadingAnchor().constraint(leadingAnchor()),
                                    contentView_->trailingAnchor().constraint(trailingAnchor()),
                                    contentView_->heightAnchor().constraintGreaterThanOrEqual(kMinimumHeight)});
}

void OfflineToastView::setUpLabel() {
    textLabel_->numberOfLines = 0;
    textLabel_->lineBreakMode = ui::LineBreakMode::byWordWrapping;
    // When the named font is not available the label keeps the font it has.
    if (auto font = ui::Font::named("SFProText-Regular", 16)) textLabel_->setFont(*font);
    textLabel_->setTextColor(ui::Color::white());
    textLabel_->setContentHuggingPriority(50, ui::Axis::horizontal);
    textLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView_->addSubview(textLabel_);
    ui::LayoutConstraint::activate({textLabel_->topAnchor().constraint(contentView_->topAnchor(), 10),
                                    textLabel_->bottomAnchor().constraint(contentView_->bottomAnchor(), -12),
                                    textLabel_->leadingAnchor().constraint(contentView_->leadingAnchor(), 16)});
}

void OfflineToastView::setUpCloseButton() {
    closeButton_->showsTouchWhenHighlighted = true;
    closeButton_->setImage(ui::Image::system("xmark", ui::SymbolConfiguration{18, ui::FontWeight::bold}));
    closeButton_->addAction(
        ui::ControlEvents::touchUpInside,
        [weakSelf = std::weak_ptr<View>(weak_from_this())](ui::Control&, ui::ControlEvents) {
            if (auto self = std::static_pointer_cast<OfflineToastView>(weakSelf.lock())) self->hide();
        },
        "hide");
    closeButton_->setContentMode(ui::ContentMode::scaleAspectFit);
    closeButton_->setTintColor(ui::Color::white());
    closeButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView_->addSubview(closeButton_);
    // Closes the horizontal chain that the label leaves open at its trailing edge: 16 + label + 12
    // + 44 + 12. A box 300 wide thus leaves the label 216.
    ui::LayoutConstraint::activate({closeButton_->leadingAnchor().constraint(textLabel_->trailingAnchor(), 12),
                                    closeButton_->topAnchor().constraint(textLabel_->topAnchor(), 12),
                                    closeButton_->widthAnchor().constraint(44.0),
                                    closeButton_->centerYAnchor().constraint(contentView_->centerYAnchor()),
                                    closeButton_->trailingAnchor().constraint(contentView_->trailingAnchor(), -12)});
}

void OfflineToastView::show(const std::optional<std::string>& message, ui::View& view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    contentView_->setBackgroundColor(boxColor(toastType_));
    // The other types keep the white text and tint given during setup.
    if (toastType_ == ToastType::warning) {
        textLabel_->setTextColor(hexColor("#181818"));
        closeButton_->setTintColor(hexColor("#181818"));
    }
    // Only a missing message gets the default text; an empty one is shown as empty.
    textLabel_->setAttributedText(ui::AttributedString(message.value_or("Default Message")));
    auto self = std::static_pointer_cast<OfflineToastView>(shared_from_this());
    // Added before `pin`, whose constraints tie the toast to this host. The host is given a shared
    // pointer, so the toast must already be owned by one.
    view.addSubview(self);
    pin(view);
}

// Constraints are recorded, never solved: the frame is set to what they give, the height to the box's
// minimum.
void OfflineToastView::pin(ui::View& view) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto safe = view.safeAreaInsets();
    ui::LayoutConstraint::activate({leadingAnchor().constraint(view.leadingAnchor(), safe.left + kInset),
                                    view.trailingAnchor().constraint(trailingAnchor(), safe.right + kInset),
                                    topAnchor().constraint(view.topAnchor(), safe.top + kInset)});
    // In a host 390 wide with no side insets and a top inset of 47, the toast is 390 - 24 = 366
    // wide and sits at x 12, y 59.
    const auto width = view.bounds().size.width - safe.left - safe.right - 2 * kInset;
    setFrame(ui::Rect{{safe.left + kInset, safe.top + kInset}, {width, kMinimumHeight}});
}

void OfflineToastView::hide() {
    if (auto owner = delegate.lock()) owner->removeToastFromView();
}

void OfflineToastView::tapGesture() {
    // A toast without a URL ignores taps. With one, the tap only passes the URL on; it does not
    // ask for the toast to be removed, as `hide` does.
    if (!toastURL_) return;
    if (auto owner = delegate.lock()) owner->openURL(*toastURL_);
}

}  // namespace wendrith
