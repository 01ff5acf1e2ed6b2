// The privacy notice's card: the legal text from the main bundle ("FEEDBACK_LEGAL_TEXT", with the company
// name filled in) and a bordered button that opens the privacy-policy address outside the application.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Views/FeedbackContentBaseView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackPrivacyView : public FeedbackContentBaseView {
public:
    explicit FeedbackPrivacyView(platform::ui::Rect frame = {});

    const std::shared_ptr<platform::ui::Label>& message() const { return message_; }
    const std::shared_ptr<platform::ui::Button>& privacyButton() const { return privacyButton_; }
    // Hands the privacy-policy address to the application when it is an http or https web address;
    // any other setting does nothing. The notice stays open.
    void didTapPrivacyButton();

protected:
    void commonInit() override;

private:
    const std::shared_ptr<platform::ui::Label> message_;
    const std::shared_ptr<platform::ui::Button> privacyButton_;
};

// The legal text shown on the notice: the main bundle's "FEEDBACK_LEGAL_TEXT" (the key when missing) with
// every "{CompanyName}" replaced by the main bundle's company name; without a name the placeholder stays.
LORRIMEL_EXPORT std::string feedbackLegalText();

}  // namespace lorrimel
