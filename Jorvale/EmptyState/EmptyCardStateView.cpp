/*
 * Keeps one label for the life of the view: the constructor makes it, didInit styles and pins it,
 * and later text changes touch nothing else.
 */
#include "Jorvale/EmptyState/EmptyCardStateView.h"

#include "Jorvale/Extensions/MainThread.h"
#include "Jorvale/Extensions/Palette.h"
#include "Platform/UI/LayoutConstraint.h"

namespace jorvale {

namespace ui = platform::ui;

EmptyCardStateView::EmptyCardStateView(ui::Rect frame) : View(frame), label_(ui::make<ui::Label>()) {}

void EmptyCardStateView::didInit() {
    View::didInit();
    // Without this the label's autoresizing mask would add constraints of its own that compete
    // with the four below.
    label_->setTranslatesAutoresizingMaskIntoConstraints(false);
    label_->numberOfLines = 0;
    label_->setFont(ui::Font::system(16, ui::FontWeight::regular));
    label_->setTextColor(UIColorPalette::gray9());
    // Comes before activation because constraints can only relate views in the same hierarchy.
    addSubview(label_);
    ui::LayoutConstraint::activate({label_->topAnchor().constraint(topAnchor()),
                                    label_->bottomAnchor().constraint(bottomAnchor(), -12),
                                    label_->leadingAnchor().constraint(leadingAnchor(), 16),
                                    label_->trailingAnchor().constraint(trailingAnchor(), -16)});
}

void EmptyCardStateView::setLabelText(std::optional<std::string> text) {
    // shared_from_this needs a view already owned by a shared_ptr, so this cannot be called from
    // the constructor.
    runOnMainThread([self = std::static_pointer_cast<EmptyCardStateView>(shared_from_this()), text = std::move(text)] {
        self->label_->setText(text);
    });
}

}  // namespace jorvale
