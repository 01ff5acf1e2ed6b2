/*
 * Builds a fixed-height bar out of an icon and a label. The constructor makes both subviews, so
 * their accessors work from the start; didInit then styles them, puts them in a horizontal stack
 * and pins the result with constraints.
 */
#include "Nolvaren/Classes/Presentation/Views/NolvarenStatusView.h"

#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/StackView.h"
#include "Ravensel/Extensions/Palette.h"

namespace nolvaren {

namespace ui = platform::ui;

NolvarenStatusView::NolvarenStatusView()
    : iconView_(ui::make<ui::ImageView>()), messageView_(ui::make<ui::Label>()) {}

void NolvarenStatusView::didInit() {
    View::didInit();
    auto icon = nolvarenImage("info");
    // Template rendering lets the icon take the grey tint set below. An empty image is skipped,
    // and the icon view still takes up its 20 points.
    if (icon.kind() != ui::ImageKind::empty) iconView_->setImage(icon.withRenderingMode(ui::RenderingMode::alwaysTemplate));
    iconView_->setTintColor(ui::Color::gray());
    iconView_->setContentMode(ui::ContentMode::scaleAspectFit);
    iconView_->setTranslatesAutoresizingMaskIntoConstraints(false);

    messageView_->textAlignment = ui::TextAlignment::left;
    messageView_->setFont(ui::Font::system(14, ui::FontWeight::regular));
    messageView_->setTextColor(ravensel::UIColorPalette::gray13());
    messageView_->setTranslatesAutoresizingMaskIntoConstraints(false);

    auto stack = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{iconView_, messageView_});
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->axis = ui::Axis::horizontal;
    stack->distribution = ui::StackDistribution::fill;
    stack->spacing = 18;
    addSubview(stack);

    // The layer clips the text at the rounded edge.
    layer().setCornerRadius(10);
    layer().setMasksToBounds(true);
    setBackgroundColor(ui::Color::white());

    // The stack must already be a subview here, since the constraints tie it and the icon to this
    // view. Horizontally only the icon is pinned; the stack follows it because the icon is its
    // first item.
    ui::LayoutConstraint::activate({
        iconView_->widthAnchor().constraint(20),
        iconView_->heightAnchor().constraint(20),
        iconView_->leadingAnchor().constraint(leadingAnchor(), 18),
        stack->centerYAnchor().constraint(centerYAnchor()),
        heightAnchor().constraint(44),
    });
}

}  // namespace nolvaren
