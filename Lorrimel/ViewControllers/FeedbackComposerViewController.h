// The screen on which the user writes feedback: header, comment box, consent switch and privacy row under
// a bar with Close and Send. Send builds a plain-text Mail from what was entered, the customization and
// the host's context text, and asks its delegate to dismiss the screen; once it has gone the mail goes to
// the navigation. Close only asks the delegate to dismiss. With its delegate gone, both do nothing.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Classes/FeedbackComposerCustomization.h"
#include "Lorrimel/Classes/FeedbackDelegates.h"
#include "Lorrimel/Export.h"
#include "Lorrimel/ViewControllers/FeedbackPayload.h"
#include "Lorrimel/Views/FeedbackPrivacyCellView.h"
#include "Lorrimel/Views/FeedbackTextboxView.h"
#include "Lorrimel/Views/FeedbackToggleView.h"
#include "Lorrimel/Views/HeaderView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <optional>

namespace tessaline {
class Navigation;
}

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackComposerViewController : public platform::ui::ViewController,
                                                       public FeedbackPrivacyCellViewDelegate {
public:
    FeedbackComposerViewController();
    void viewDidLoad() override;

    std::shared_ptr<tessaline::Navigation> navigation;
    std::weak_ptr<FeedbackComposerViewControllerDelegate> delegate;
    std::shared_ptr<FeedbackLogDelegate> contextProvider;
    std::optional<FeedbackComposerCustomization> customization;

    const std::shared_ptr<platform::ui::BarButtonItem>& sendButton();
    const std::shared_ptr<platform::ui::BarButtonItem>& closeButton();
    const std::shared_ptr<HeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<FeedbackTextboxView>& feedbackTextboxView() const { return feedbackTextboxView_; }
    const std::shared_ptr<FeedbackToggleView>& feedbackToggleView() const { return feedbackToggleView_; }
    const std::shared_ptr<FeedbackPrivacyCellView>& feedbackPrivacyTextView() const { return feedbackPrivacyTextView_; }

    // Send: nothing without a customization or a delegate.
    void send();
    void close();
    // Pushes a new privacy notice onto the composer's navigation controller, when there is one.
    void didTapViewPrivacyPolicy() override;
    // The payload of what the form holds now.
    FeedbackPayload payload() const;

private:
    void setupUI();

    const std::shared_ptr<HeaderView> headerView_;
    const std::shared_ptr<platform::ui::View> containerView_;
    const std::shared_ptr<platform::ui::ImageView> backgroundView_;
    const std::shared_ptr<FeedbackTextboxView> feedbackTextboxView_;
    const std::shared_ptr<FeedbackToggleView> feedbackToggleView_;
    const std::shared_ptr<FeedbackPrivacyCellView> feedbackPrivacyTextView_;
    std::shared_ptr<platform::ui::BarButtonItem> sendButton_;
    std::shared_ptr<platform::ui::BarButtonItem> closeButton_;
};

}  // namespace lorrimel
