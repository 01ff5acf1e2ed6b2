/*
 * Builds a toast's view tree in code and registers the builder as the "Toast" nib of the kit's
 * bundle. The builder creates the views, ties them together with constraints, then stores them in
 * the owner's fields and returns the root.
 */
#include "Jorvale/Toast/ToastLayout.h"

#include "Jorvale/Toast/Toast.h"
#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/UI/Nib.h"

#include <any>

namespace jorvale {

namespace ui = platform::ui;

namespace {

constexpr double kCloseButtonSide = 24;

std::vector<std::shared_ptr<ui::View>> buildToastLayout(const std::any& owner) {
    // The cast needs exactly a Toast*; an owner of another type throws std::bad_any_cast before a
    // view is made.
    Toast* toast = std::any_cast<Toast*>(owner);
    auto content = ui::make<ui::View>();
    auto box = ui::make<ui::View>();
    auto label = ui::make<ui::Label>();
    auto close = ui::make<ui::Button>(ui::ButtonType::custom);
    close->setImage(ui::Image::system("xmark"));
    // The action holds the toast weakly, because the toast keeps the button and a strong capture
    // would form a cycle. A tap after the toast is gone does nothing.
    close->addAction(
        ui::ControlEvents::touchUpInside,
        [weak = std::weak_ptr<ui::View>(toast->weak_from_this())](ui::Control&, ui::ControlEvents) {
            if (auto self = std::static_pointer_cast<Toast>(weak.lock())) self->handleToastTap();
        },
        "handleToastTap");
    content->addSubview(box);
    box->addSubview(label);
    box->addSubview(close);
    // Masks left on would add constraints of their own that compete with those below.
    for (const auto& view :
         {box, std::static_pointer_cast<ui::View>(label), std::static_pointer_cast<ui::View>(close)}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    auto top = label->topAnchor().constraint(box->topAnchor(), 12);
    // The label sets the box height: a label 20 high gives 12 + 20 + 12 = 44. The content view may
    // be taller than the box but not shorter.
    ui::LayoutConstraint::activate({
        box->leadingAnchor().constraint(content->leadingAnchor()),
        box->trailingAnchor().constraint(content->trailingAnchor()),
        box->topAnchor().constraint(content->topAnchor()),
        content->bottomAnchor().constraintGreaterThanOrEqual(box->bottomAnchor()),
        top,
        box->bottomAnchor().constraint(label->bottomAnchor(), 12),
        label->leadingAnchor().constraint(box->leadingAnchor(), 16),
        close->leadingAnchor().constraint(label->trailingAnchor(), 8),
        box->trailingAnchor().constraint(close->trailingAnchor(), 8),
        close->centerYAnchor().constraint(label->centerYAnchor()),
        close->widthAnchor().constraint(kCloseButtonSide),
        close->heightAnchor().constraint(kCloseButtonSide),
    });
    toast->contentView = content;
    toast->toastContainer = box;
    toast->textLabel = label;
    toast->closeButton = close;
    toast->topLayoutConstraint = top;
    return {content};
}

}  // namespace

void registerToastLayout() {
    const auto bundle = jorvaleBundle();
    if (!ui::Nib::exists(*bundle, "Toast")) ui::Nib::registerNib(*bundle, "Toast", buildToastLayout);
}

}  // namespace jorvale
