/*
 * Lays out a tappable row with a label and an arrow, and forwards the tap to a delegate. The
 * constructor makes the subviews; commonInit() places them in the inner container and attaches the
 * tap recognizer, whose handler calls doAction().
 */
#include "Lorrimel/Views/FeedbackPrivacyCellView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

FeedbackPrivacyCellView::FeedbackPrivacyCellView(ui::Rect frame)
    : FeedbackContentBaseView(frame),
      label_(ui::make<ui::Label>()),
      disclosureArrow_(ui::make<ui::ImageView>(ui::Image::named("arrow", platform::foundation::Bundle::main()))) {}

void FeedbackPrivacyCellView::commonInit() {
    FeedbackContentBaseView::commonInit();
    label_->setTranslatesAutoresizingMaskIntoConstraints(false);
    label_->setText(lorrimelText("FEEDBACK_READ_ABOUT_PRIVACY", "value"));
    label_->setFont(ui::Font::system(14, ui::FontWeight::regular));
    label_->setTextColor(jorvale::UIColorPalette::gray11());
    label_->numberOfLines = 0;
    disclosureArrow_->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto& container = innerContainer();
    container->addSubview(label_);
    container->addSubview(disclosureArrow_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The view owns the recognizer and, through it, the handler, so the handler refers to the view
    // weakly.
    std::weak_ptr<FeedbackPrivacyCellView> weak = std::dynamic_pointer_cast<FeedbackPrivacyCellView>(shared_from_this());
    tap->addTarget([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->doAction();
    }, "doAction");
    // Recognizing the tap does not cancel the touches, which are still delivered to the view.
    tap->cancelsTouchesInView = false;
    addGestureRecognizer(tap);
    // In a container 300 wide the arrow spans 278 to 287 and the label 12 to 213. The arrow is 16
    // high, centred and at least 14 from the top, so the container needs 14 + 16 + 14 = 44, just
    // the height the composer gives this row.
    ui::LayoutConstraint::activate({
        label_->leadingAnchor().constraint(container->leadingAnchor(), 12),
        label_->trailingAnchor().constraint(disclosureArrow_->leadingAnchor(), -65),
        label_->centerYAnchor().constraint(disclosureArrow_->centerYAnchor()),
        disclosureArrow_->widthAnchor().constraint(9),
        disclosureArrow_->heightAnchor().constraint(16),
        disclosureArrow_->topAnchor().constraintGreaterThanOrEqual(container->topAnchor(), 14),
        disclosureArrow_->centerYAnchor().constraint(container->centerYAnchor()),
        disclosureArrow_->trailingAnchor().constraint(container->trailingAnchor(), -13),
    });
    // The row is a plain view with a recognizer, so the trait is what presents it to assistive
    // technology as a button.
    accessibility().traits = ui::AccessibilityTraits::button;
}

void FeedbackPrivacyCellView::doAction() {
    if (auto target = delegate.lock()) target->didTapViewPrivacyPolicy();
}

}  // namespace lorrimel
