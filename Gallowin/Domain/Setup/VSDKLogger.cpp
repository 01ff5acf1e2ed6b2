/*
 * Writes one prefixed line to the SDK logger, choosing between two severities: a warning, for
 * example, goes out as info.
 */
#include "Gallowin/Domain/Setup/VSDKLogger.h"

namespace gallowin {

void VSDKLogger::log(const std::string& message, outside::quorvanesdk::QVLogLevel level, const std::string& prefix) {
    using outside::quorvanesdk::QVLogger;
    if (level == outside::quorvanesdk::QVLogLevel::error) {
        QVLogger::e(origin, prefix + message);
    } else {
        QVLogger::i(origin, prefix + message);
    }
}

}  // namespace gallowin
