#include "Outside/QuorvaneSDK/QVLogger.h"

#include <utility>

namespace outside::quorvanesdk {

void QVLogger::i(const std::string& origin, std::string message) {
    QVSDKLogger::shared(origin)->info(std::move(message));
}

void QVLogger::e(const std::string& origin, std::string message) {
    QVSDKLogger::shared(origin)->error(std::move(message));
}

}  // namespace outside::quorvanesdk
