/*
 * Lays the privacy card over a full-size background picture. The constructor prepares both views,
 * and viewDidLoad() nests and constrains them.
 */
#include "Lorrimel/ViewControllers/FeedbackPrivacyViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

// Automatic mask constraints are switched off for both views, as they would compete with the
// explicit ones from viewDidLoad().
FeedbackPrivacyViewController::FeedbackPrivacyViewController()
    : backgroundView_(ui::make<ui::ImageView>(ui::Image::named("feedback-sky", platform::foundation::Bundle::main()))),
      feedbackPrivacyView_(ui::make<FeedbackPrivacyView>(ui::Rect{})) {
    backgroundView_->setContentMode(ui::ContentMode::scaleToFill);
    backgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    feedbackPrivacyView_->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void FeedbackPrivacyViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->addSubview(backgroundView_);
    backgroundView_->addSubview(feedbackPrivacyView_);
    // The picture fills the screen, but the card is pinned at the top and sides only. Its height
    // comes from the vertical chain inside FeedbackPrivacyView, so longer legal text makes the
    // card grow downwards.
    ui::LayoutConstraint::activate({
        backgroundView_->topAnchor().constraint(view()->topAnchor()),
        backgroundView_->leadingAnchor().constraint(view()->leadingAnchor()),
        backgroundView_->trailingAnchor().constraint(view()->trailingAnchor()),
        backgroundView_->bottomAnchor().constraint(view()->bottomAnchor()),
        feedbackPrivacyView_->topAnchor().constraint(backgroundView_->topAnchor(), 12),
        feedbackPrivacyView_->leadingAnchor().constraint(backgroundView_->leadingAnchor(), 12),
        feedbackPrivacyView_->trailingAnchor().constraint(backgroundView_->trailingAnchor(), -12),
    });
}

}  // namespace lorrimel
