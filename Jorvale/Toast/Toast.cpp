/*
 * Builds, fills and dismisses toasts. Toast::show makes the view, whose didInit loads the layout
 * and sets the default look; show then writes the message and colour, adds the toast to the host,
 * pins it and announces the message. After that the host's reference keeps the toast, and removing
 * it from the host ends its display.
 */
#include "Jorvale/Toast/Toast.h"

#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/Toast/ToastLayout.h"
#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Nib.h"

#include <charconv>
#include <stdexcept>

namespace jorvale {

namespace ui = platform::ui;

namespace {

// The default decimal text of a double: the shortest form that reads back the same, with ".0" added to
// whole numbers (16 is "16.0").
std::string decimalText(double value) {
    // The longest shortest-form double takes 24 characters, as in -1.7976931348623157e+308, so the
    // conversion fits.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    // A fraction or an exponent stays as it is: 7.25 is kept, while 16 has neither and becomes
    // 16.0.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

void pin(const std::string& format, const std::shared_ptr<ui::View>& toast) {
    ui::LayoutConstraint::activate(ui::LayoutConstraint::withVisualFormat(format, {}, {{"toast", toast}}));
}

}  // namespace

const ui::Color& Toast::boxColor(ToastType type) {
    switch (type) {
        case ToastType::success: return UIColorPalette::salemTransparent95();
        case ToastType::error: return UIColorPalette::flushMahoganyTransparent95();
        case ToastType::warning: return UIColorPalette::koromiko();
        // Leaves the switch for the shared return, so a value outside the enumeration also gets
        // the information colour.
        case ToastType::info: break;
    }
    return UIColorPalette::kashmirBlueTransparent95();
}

void Toast::show(ui::View& host, ui::EdgeInsets offset, const ToastConfiguration& configuration) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto toast = ui::make<Toast>(ui::Rect{});
    // The zero frame would otherwise become constraints of its own and fight the pins below.
    toast->setTranslatesAutoresizingMaskIntoConstraints(false);
    toast->textLabel.lock()->setText(configuration.message);
    toast->toastContainer.lock()->setBackgroundColor(boxColor(configuration.type));
    if (configuration.closeImage) {
        auto close = toast->closeButton.lock();
        close->setImage(configuration.closeImage);
        close->setTintColor(ui::Color::white());
    }
    // The bars in the formats stand for the superview, so the toast must be in the host before it
    // is pinned.
    host.addSubview(toast);
    // Left 16 and right 0 give H:|-16.0-[toast]-0.0-|. Both ends are fixed, so the host and the
    // insets decide the toast's size, not the message.
    pin("H:|-" + decimalText(offset.left) + "-[toast]-" + decimalText(offset.right) + "-|", toast);
    pin("V:|-" + decimalText(offset.top) + "-[toast]-" + decimalText(offset.bottom) + "-|", toast);
    ui::Application::shared().accessibility().post(ui::AccessibilityNotification::announcement, configuration.message);
}

Toast::Toast(ui::Rect frame) : View(frame) {}

void Toast::didInit() {
    View::didInit();
    registerToastLayout();
    // The returned views must stay in a local until addSubview: a discarded result would destroy
    // them and leave the outlets expired.
    const auto topLevel = ui::Nib::instantiate(*jorvaleBundle(), "Toast", this);  // holds them: outlets are weak
    auto content = contentView.lock();
    auto box = toastContainer.lock();
    auto label = textLabel.lock();
    auto close = closeButton.lock();
    if (!content || !box || !label || !close) throw std::logic_error("the \"Toast\" layout lacks an outlet");

    addSubview(content);
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->setBackgroundColor(ui::Color::clear());
    content->layer().setMasksToBounds(true);
    ui::LayoutConstraint::activate(
        {content->leadingAnchor().constraint(leadingAnchor()), content->topAnchor().constraint(topAnchor()),
         content->bottomAnchor().constraint(bottomAnchor()), content->trailingAnchor().constraint(trailingAnchor())});

    // A default for toasts made without show, which replaces it with the colour of the kind.
    box->setBackgroundColor(UIColorPalette::kashmirBlueTransparent95());
    box->layer().setCornerRadius(4.0);

    // Zero means no limit, so a long message wraps onto as many lines as it needs.
    label->numberOfLines = 0;
    label->lineBreakMode = ui::LineBreakMode::byWordWrapping;
    label->setBackgroundColor(ui::Color::clear());
    label->textAlignment = ui::TextAlignment::left;
    label->setFont(ui::Font::system(16, ui::FontWeight::light));
    label->setTextColor(ui::Color::white());

    close->showsTouchWhenHighlighted = true;
    // When the main bundle has no text for the key, the key itself becomes the label, so the
    // button is never left unnamed.
    close->accessibility().label =
        platform::foundation::textOf(*platform::foundation::Bundle::main(), "BUTTON_CLOSE").value_or("BUTTON_CLOSE");
}

// The host may hold the last reference, so a caller that goes on using the toast must keep its
// own.
void Toast::handleToastTap() { removeFromSuperview(); }

std::optional<ui::Image> Toast::closeButtonIcon() const {
    auto close = closeButton.lock();
    // None means either that the button has no image or that the button is gone.
    return close ? close->image(ui::ControlState::normal) : std::nullopt;
}

void Toast::setCloseButtonIcon(std::optional<ui::Image> icon) {
    auto close = closeButton.lock();
    if (!close) return;
    close->setImage(std::move(icon));
    // The tint is set even when the icon is none, and it stays white for later images.
    close->setTintColor(ui::Color::white());
}

}  // namespace jorvale
