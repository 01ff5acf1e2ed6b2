#include "Tarvelle/Sources/AppLogger.h"

#include "Outside/QuorvaneSDK/QVLogger.h"

namespace tarvelle {

const std::shared_ptr<outside::quorvanesdk::QVSDKLogger>& AppLogger::logger() {
    static const auto shared = [] {
        outside::quorvanesdk::QVLogger::setInstanceClass(outside::quorvanesdk::QVLogger::kSDKLoggerClass);
        return outside::quorvanesdk::QVSDKLogger::shared(kComponent);
    }();
    return shared;
}

void AppLogger::log(const std::string& message, LogType level, const std::string& type) {
    auto line = "[" + type + "] " + message;
    switch (level) {
        case LogType::error: logger()->error(std::move(line)); break;
        case LogType::info: logger()->info(std::move(line)); break;
        default: logger()->warning(std::move(line)); break;
    }
}

}  // namespace tarvelle
