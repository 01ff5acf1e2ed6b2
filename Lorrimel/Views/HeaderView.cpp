/*
 * Shows one wrapping label on a clear background, set up once in didInit() and pinned to all four
 * edges, so the text's height decides the strip's.
 */
#include "Lorrimel/Views/HeaderView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

HeaderView::HeaderView(ui::Rect frame) : View(frame), label_(ui::make<ui::Label>()) {}

void HeaderView::didInit() {
    View::didInit();
    setBackgroundColor(ui::Color::white(1, 0));
    label_->setTranslatesAutoresizingMaskIntoConstraints(false);
    label_->setText(lorrimelText("FEEDBACK_TEXTBOX_HEADER", "value"));
    label_->setFont(ui::Font::system(14, ui::FontWeight::regular));
    label_->setTextColor(jorvale::UIColorPalette::gray11());
    label_->numberOfLines = 0;
    addSubview(label_);
    // Bottom and trailing constants are negative because they are measured from the far edges
    // inwards. A label 17 high gives a strip 41 high (12 + 17 + 12).
    ui::LayoutConstraint::activate({label_->topAnchor().constraint(topAnchor(), 12),
                                    label_->bottomAnchor().constraint(bottomAnchor(), -12),
                                    label_->leadingAnchor().constraint(leadingAnchor(), 12),
                                    label_->trailingAnchor().constraint(trailingAnchor(), -12)});
}

}  // namespace lorrimel
