// The runtime service manager's reading of the feature flags.
//
// Thread safety: as FeatureFlagManager (any thread).
#pragma once

#include "Gallowin/Export.h"
#include "Venhallow/FeatureFlagManager.h"

namespace gallowin {

inline constexpr const char* kDisableOfflineImagesFlag = "disableOfflineImages";

// The flag "disableOfflineImages": when set, the runtime's page does not rewrite images to the native
// image scheme.
GALLOWIN_EXPORT bool disableOfflineImages(const venhallow::FeatureFlagManager& flags);

}  // namespace gallowin
