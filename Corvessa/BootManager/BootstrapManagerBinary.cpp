// The boot manager's binary cache members: the "nativeimage" scheme handler and its binary data, and the
// host's pass-throughs to the binary data manager (BootstrapManager).
#include "Corvessa/BootManager/BootstrapManager.h"

#include <utility>

namespace corvessa {

// The mutex covers both the test and the creation, so two threads asking first at once still get
// one handler. The port comes from the configured base URL, and shared_from_this() needs the
// manager to be owned by a std::shared_ptr already.
std::shared_ptr<NativeImageSchemeHandler> BootstrapManager::nativeImageSchemeHandler() {
    std::lock_guard lock(mutex_);
    if (!nativeImageSchemeHandler_) {
        nativeImageSchemeHandler_ =
            std::make_shared<NativeImageSchemeHandler>(configuration_.vwrConfiguration.baseURL().port());
        nativeImageSchemeHandler_->setBinaryDataManager(
            std::static_pointer_cast<SchemeHandlerBinaryDelegate>(shared_from_this()));
    }
    return nativeImageSchemeHandler_;
}

void BootstrapManager::schemeHandlerBinaryData(const platform::foundation::URL& url,
                                               SchemeHandlerBinaryDelegate::Completion completion) {
    // Lookup, refresh and fallback all happen in staticResourceAt(); binaryDataWithCacheStatus()
    // goes through binaryData() instead and also reports the cache status.
    binaryDataManager_->staticResourceAt(url, std::move(completion));
}

std::int64_t BootstrapManager::cachedBinaryDataCount() const { return binaryDataManager_->cache()->count(); }

std::vector<platform::foundation::URL> BootstrapManager::cachedBinaryDataURLs() const {
    std::vector<platform::foundation::URL> urls;
    // A failed key listing counts as an empty one.
    for (const auto& key : binaryDataManager_->cache()->keys().value_or(std::vector<std::string>{})) {
        // Keys that do not parse as URLs are skipped, so the list can be shorter than
        // cachedBinaryDataCount(): five entries with one such key give four URLs.
        if (auto url = platform::foundation::URL::fromString(key)) urls.push_back(std::move(*url));
    }
    return urls;
}

void BootstrapManager::binaryDataWithCacheStatus(const platform::foundation::URL& url,
                                                 BinaryDataManager::CacheStatusCompletion completion) {
    binaryDataManager_->binaryData(url, std::move(completion));
}

bool BootstrapManager::deleteBinaryData(const platform::foundation::URL& url) {
    // Only this overload reports an outcome; the one for a list returns nothing.
    return binaryDataManager_->removeBinaryData(url);
}

void BootstrapManager::deleteBinaryData(const std::vector<platform::foundation::URL>& urls) {
    binaryDataManager_->removeBinaryData(urls);
}

void BootstrapManager::deleteExpiredBinaryData() { binaryDataManager_->removeExpiredBinaryData(); }

void BootstrapManager::deleteAllBinaryData() { binaryDataManager_->removeAllBinaryData(); }

}  // namespace corvessa
