/*
 * Turns a tap on a row's segmented control into a call to the toggle delegate. The constructor
 * builds the control, didInit() connects it, and valueChanged() translates the segment and passes
 * it on.
 */
#include "Venhallow/FeatureToggleTableViewCell.h"

#include "Platform/UI/Label.h"

#include <vector>

namespace venhallow {

namespace ui = platform::ui;

FeatureToggleTableViewCell::FeatureToggleTableViewCell(ui::CellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      toggleSwitch(ui::make<ui::SegmentedControl>(std::vector<std::string>{"On", "Off", "Reset"})) {
    setAccessoryView(toggleSwitch);
    textLabel()->adjustsFontSizeToFitWidth = true;
}

void FeatureToggleTableViewCell::didInit() {
    ui::TableViewCell::didInit();
    // Weak because the cell owns the control and the control keeps the action; a strong pointer
    // would close a cycle and keep the cell alive.
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<FeatureToggleTableViewCell>(shared_from_this()));
    toggleSwitch->addAction(
        ui::ControlEvents::valueChanged,
        [weakSelf](ui::Control&, ui::ControlEvents) {
            if (auto self = weakSelf.lock()) self->valueChanged();
        },
        "valueChanged");
}

void FeatureToggleTableViewCell::valueChanged() {
    const int selected = toggleSwitch->selectedSegmentIndex();
    // Any index other than 0 and 1 gives none, the same as Reset.
    const std::optional<bool> value = selected == 0 ? std::optional(true) : selected == 1 ? std::optional(false)
                                                                                          : std::nullopt;
    // Delegate and index are read at the tap, so a reused cell reports the row it was last given.
    if (auto delegate = toggleDelegate.lock()) delegate->toggleValueChanged(value, index);
}

}  // namespace venhallow
