/*
 * Builds a text view inside the base view's inner container and makes this view its delegate, so
 * the start of editing comes back here. One flag links the two halves: filling in the placeholder
 * sets it, and the first start of editing clears both it and the text.
 */
#include "Lorrimel/Views/FeedbackTextboxView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

FeedbackTextboxView::FeedbackTextboxView(ui::Rect frame)
    : FeedbackContentBaseView(frame), textView_(ui::make<ui::TextView>()) {}

void FeedbackTextboxView::commonInit() {
    FeedbackContentBaseView::commonInit();
    textView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    textView_->font = ui::Font::system(14, ui::FontWeight::regular);
    textView_->setBackgroundColor(ui::Color::white(1, 0));
    textView_->layer().setCornerRadius(4);
    textView_->textContainerInset = {14, 5, 14, 5};
    innerContainer()->addSubview(textView_);
    ui::LayoutConstraint::activate({textView_->topAnchor().constraint(innerContainer()->topAnchor()),
                                    textView_->leadingAnchor().constraint(innerContainer()->leadingAnchor()),
                                    textView_->trailingAnchor().constraint(innerContainer()->trailingAnchor()),
                                    textView_->heightAnchor().constraint(200)});
    // shared_from_this() needs a std::shared_ptr to own the view already, so this set-up cannot
    // run from the constructor.
    textView_->textDelegate = std::dynamic_pointer_cast<FeedbackTextboxView>(shared_from_this());
    insertPlaceholderText(*textView_);
    textView_->accessibility().isElement = true;
}

void FeedbackTextboxView::insertPlaceholderText(ui::TextView& textView) {
    textView.setText(lorrimelText("FEEDBACK_TEXTBOX_HEADER", "Feedback"));
    textView.textColor = jorvale::UIColorPalette::gray9();
    // An empty range at 0 puts the caret before the placeholder, not after it.
    textView.selectedRange = {0, 0};
    isPlaceholderPresent_ = true;
}

bool FeedbackTextboxView::becomeFirstResponder() {
    textView_->becomeFirstResponder();
    return true;
}

void FeedbackTextboxView::textViewDidBeginEditing(ui::TextView& textView) {
    // Without this check, each return to the box would wipe what the user had typed.
    // setPlaceholderPresent(true) arms the clearing again, whatever text is then shown.
    if (!isPlaceholderPresent_) return;
    isPlaceholderPresent_ = false;
    textView.setText("");
}

}  // namespace lorrimel
