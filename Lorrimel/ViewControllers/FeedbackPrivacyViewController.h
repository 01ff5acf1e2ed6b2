// The privacy notice screen, pushed over the composer: the "feedback-sky" picture of the main bundle with
// the privacy card on it. No title and no buttons of its own; the bar's back button returns.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Export.h"
#include "Lorrimel/Views/FeedbackPrivacyView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ViewController.h"

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackPrivacyViewController : public platform::ui::ViewController {
public:
    FeedbackPrivacyViewController();
    void viewDidLoad() override;

    const std::shared_ptr<platform::ui::ImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<FeedbackPrivacyView>& feedbackPrivacyView() const { return feedbackPrivacyView_; }

private:
    const std::shared_ptr<platform::ui::ImageView> backgroundView_;
    const std::shared_ptr<FeedbackPrivacyView> feedbackPrivacyView_;
};

}  // namespace lorrimel
