/*
 * Supplies the shared backdrop of the form rows and the hook, commonInit(), through which
 * subclasses add their content.
 */
#include "Lorrimel/Views/FeedbackContentBaseView.h"

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

FeedbackContentBaseView::FeedbackContentBaseView(ui::Rect frame) : View(frame), innerContainer_(ui::make<ui::View>()) {
    innerContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    innerContainer_->setBackgroundColor(ui::Color::white(1, 0.8));
    innerContainer_->layer().setCornerRadius(4);
}

// commonInit() is called from here because a virtual call in the constructor would reach this
// class's version alone, before the subclass's members exist. By now the object is complete and
// overrides run.
void FeedbackContentBaseView::didInit() {
    View::didInit();
    commonInit();
}

void FeedbackContentBaseView::commonInit() {
    setBackgroundColor(ui::Color::white(1, 0));
    addSubview(innerContainer_);
    ui::LayoutConstraint::activate({innerContainer_->topAnchor().constraint(topAnchor()),
                                    innerContainer_->bottomAnchor().constraint(bottomAnchor()),
                                    innerContainer_->leadingAnchor().constraint(leadingAnchor()),
                                    innerContainer_->trailingAnchor().constraint(trailingAnchor())});
}

}  // namespace lorrimel
