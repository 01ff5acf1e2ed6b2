// One row of the feature toggle screen: the flag's description in the text label (shrunk to fit the
// width) and, as the accessory, the segmented control `toggleSwitch` with "On" (0), "Off" (1) and
// "Reset" (2). Picking a segment tells the toggle delegate true, false or none (remove the force) for the
// row's `index`; nothing happens once the delegate is gone.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TableViewCell.h"
#include "Venhallow/Export.h"
#include "Venhallow/FeatureToggleDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace venhallow {

class VENHALLOW_EXPORT FeatureToggleTableViewCell : public platform::ui::TableViewCell {
public:
    FeatureToggleTableViewCell(platform::ui::CellStyle style, std::optional<std::string> reuseIdentifier);

    // Connects the control's value-changed event to valueChanged().
    void didInit() override;

    // The action of the control's value-changed event.
    void valueChanged();

    const std::shared_ptr<platform::ui::SegmentedControl> toggleSwitch;
    platform::ui::IndexPath index;
    std::weak_ptr<FeatureToggleDelegate> toggleDelegate;
};

}  // namespace venhallow
