/*
 * Shows the legal text with a button for the privacy policy beneath it. The text is put together
 * once, when commonInit() runs, while the policy address is fetched anew on each tap and opened
 * only if it is a web address.
 */
#include "Lorrimel/Views/FeedbackPrivacyView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Lorrimel/Classes/PrivacyPolicySetting.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

// When the main bundle yields no company name, the text is returned exactly as it was looked up.
std::string feedbackLegalText() {
    auto text = mainBundleText("FEEDBACK_LEGAL_TEXT");
    if (auto name = companyName(*platform::foundation::Bundle::main())) return fillingCompanyName(std::move(text), *name);
    return text;
}

FeedbackPrivacyView::FeedbackPrivacyView(ui::Rect frame)
    : FeedbackContentBaseView(frame), message_(ui::make<ui::Label>()), privacyButton_(ui::make<ui::Button>(ui::ButtonType::system)) {}

void FeedbackPrivacyView::commonInit() {
    FeedbackContentBaseView::commonInit();
    message_->setTranslatesAutoresizingMaskIntoConstraints(false);
    message_->setText(feedbackLegalText());
    message_->setFont(ui::Font::system(14, ui::FontWeight::regular));
    message_->setTextColor(jorvale::UIColorPalette::gray11());
    message_->numberOfLines = 0;
    privacyButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    privacyButton_->setTitle(lorrimelText("FEEDBACK_PRIVACY_POLICY", "value"));
    privacyButton_->titleLabel()->setFont(ui::Font::system(16, ui::FontWeight::semibold));
    privacyButton_->titleLabel()->setTextColor(jorvale::UIColorPalette::brandAccessible());
    privacyButton_->layer().setBorderWidth(1);
    privacyButton_->layer().setBorderColor(jorvale::UIColorPalette::gray5());
    privacyButton_->layer().setCornerRadius(4);
    // A weak capture, since the view owns the button that stores this handler.
    std::weak_ptr<FeedbackPrivacyView> weak = std::dynamic_pointer_cast<FeedbackPrivacyView>(shared_from_this());
    privacyButton_->addAction(ui::ControlEvents::touchUpInside, [weak](ui::Control&, ui::ControlEvents) {
        if (auto self = weak.lock()) self->didTapPrivacyButton();
    }, "didTapPrivacyButton");
    const auto& container = innerContainer();
    container->addSubview(message_);
    container->addSubview(privacyButton_);
    // This unbroken chain from top to bottom gives the card its height: 13 + message + 12 + button
    // + 13. A message of 100 and a button of 32 make 170. Removing one of the vertical links would
    // leave the height undetermined, because the privacy screen sets none. The button takes its
    // side edges from the message, so changing the message's margins moves both.
    ui::LayoutConstraint::activate({
        message_->topAnchor().constraint(container->topAnchor(), 13),
        message_->leadingAnchor().constraint(container->leadingAnchor(), 12),
        message_->trailingAnchor().constraint(container->trailingAnchor(), -12),
        message_->bottomAnchor().constraint(privacyButton_->topAnchor(), -12),
        privacyButton_->leadingAnchor().constraint(message_->leadingAnchor()),
        privacyButton_->trailingAnchor().constraint(message_->trailingAnchor()),
        privacyButton_->bottomAnchor().constraint(container->bottomAnchor(), -13),
    });
}

void FeedbackPrivacyView::didTapPrivacyButton() {
    const auto address = privacyPolicyAddress();
    const auto url = platform::foundation::URL::fromString(address);
    const auto scheme = url ? url->scheme() : std::nullopt;
    // An address that cannot be parsed or has no scheme leaves the optional empty, which differs
    // from both strings, so the method returns here, as it does for a scheme such as "mailto". The
    // comparison is exact, including case.
    if (scheme != "http" && scheme != "https") return;
    // The string that was looked up is opened; the parsed URL serves just for the scheme test.
    ui::Application::shared().open(address);
}

}  // namespace lorrimel
