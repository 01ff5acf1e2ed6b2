/*
 * Asks the manager on each call; no flag value is kept here.
 */
#include "Gallowin/Domain/FeatureFlagManagerExtension.h"

namespace gallowin {

bool disableOfflineImages(const venhallow::FeatureFlagManager& flags) {
    return flags.value(kDisableOfflineImagesFlag);
}

}  // namespace gallowin
