// How the feature toggle screen shows a flag: its short name and its description with its values.
//
// Thread safety: functions of values; any thread.
#pragma once

#include "Platform/UI/AttributedString.h"
#include "Venhallow/Export.h"
#include "Venhallow/FeatureFlag.h"

#include <string>

namespace venhallow {

// The part of the flag's name after its first "."; the whole name when it holds none.
VENHALLOW_EXPORT std::string displayName(const FeatureFlag& flag);

// Two runs: the display name, in the system blue without a developer override and the system red with
// one; then, in black, "\nOverride to true|false" when overridden and one "\n<source name>: true|false|nil"
// per data source in list order (nothing for a flag with neither).
VENHALLOW_EXPORT platform::ui::AttributedString attributedDescription(const FeatureFlag& flag);

}  // namespace venhallow
