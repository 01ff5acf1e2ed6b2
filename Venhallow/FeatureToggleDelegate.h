// What a feature toggle row reports when the developer picks On, Off or Reset: the value to force (none
// removes the force) and the row's index path. Held weakly by the rows.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/TableView.h"
#include "Venhallow/Export.h"

#include <optional>

namespace venhallow {

class VENHALLOW_EXPORT FeatureToggleDelegate {
public:
    virtual ~FeatureToggleDelegate() = default;
    virtual void toggleValueChanged(std::optional<bool> value, platform::ui::IndexPath indexPath) = 0;
};

}  // namespace venhallow
