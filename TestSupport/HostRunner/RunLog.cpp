#include "TestSupport/HostRunner/RunLog.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Security/PrivateFile.h"
#include "Tarvelle/Sources/AppLogger.h"

namespace testsupport {

namespace {

constexpr const char* kRedacted = "<redacted>";

}  // namespace

std::string redacted(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        if (secret.empty()) continue;
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
            text.replace(at, secret.size(), kRedacted);
        }
    }
    return text;
}

void writeHostLog(const std::filesystem::path& runFolder, const std::vector<std::string>& secrets) {
    std::string text;
    for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
        for (const auto& entry : outside::quorvanesdk::QVSDKLogger::shared(component)->entries()) {
            text += component + " " + redacted(entry.message, secrets) + "\n";
        }
    }
    try {
        platform::security::writePrivateFileAtomically(runFolder / "logs" / "host.log", text,
                                                       platform::security::Durability::deferred);
    } catch (const std::exception&) {
        // No log file: the run's outcome stands without it.
    }
}

std::vector<std::string> hostLogTail(std::size_t count, const std::vector<std::string>& secrets) {
    std::vector<std::string> tail;
    for (const auto& entry : tarvelle::AppLogger::logger()->entries()) tail.push_back(redacted(entry.message, secrets));
    if (tail.size() > count) tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(count));
    return tail;
}

}  // namespace testsupport
