/*
 * Forwards four script calls to one shared native store and hands each outcome back through script
 * callbacks. Three of them answer onSuccess before the bound method returns. Only cacheBinary
 * waits for a completion, which picks onSuccess or onError, and it checks the URL before the store
 * is reached.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStorePlugin.h"

#include <cstdint>
#include <vector>

namespace dastrel {

using outside::cumulex::Callback;

BinaryStorePlugin::BinaryStorePlugin(std::shared_ptr<BinaryStore> binaryStore) : binaryStore_(std::move(binaryStore)) {}

void BinaryStorePlugin::bind(outside::cumulex::Binder& binder) {
    // The bound methods capture the store pointer rather than this, so they keep the store alive
    // and do not depend on the plugin object.
    auto store = binaryStore_;
    binder.bind("storeBinary", [store](std::vector<std::uint8_t> bytes, std::string type, std::uint64_t,
                                       Callback<std::string> onSuccess, Callback<std::string>) {
        platform::foundation::Data data(bytes.begin(), bytes.end());
        onSuccess(store->storeBinary(data, type, data.size()));
    });
    binder.bind("cacheBinary", [store](std::string url, std::int64_t ttlSeconds, Callback<std::string> onSuccess,
                                       Callback<std::string> onError) {
        auto parsed = platform::foundation::URL::fromString(url);
        // Scheme and host stay empty when parsing failed, so the check below needs no separate
        // parse branch; a file URL parses but fails there on its scheme.
        auto scheme = parsed ? parsed->scheme() : std::nullopt;
        auto host = parsed ? parsed->host() : std::nullopt;
        // Script may only make native code fetch web resources, never local files or other schemes.
        if (!parsed || (scheme != "http" && scheme != "https") || !host || host->empty()) {
            onError("Invalid URL");
            return;
        }
        store->cacheBinary(*parsed, ttlSeconds, [onSuccess, onError](platform::foundation::Result<std::string> result) {
            if (result.isSuccess()) {
                onSuccess(result.value());
            } else {
                onError(result.error() ? result.error()->description() : "unknown error");
            }
        });
    });
    binder.bind("removeBinary", [store](std::string uri, Callback<bool> onSuccess, Callback<std::string>) {
        onSuccess(store->removeBinary(uri));
    });
    binder.bind("setCanonicalUrl", [store](std::string uri, std::string canonicalUrl, std::int64_t ttlSeconds,
                                           Callback<std::string> onSuccess, Callback<std::string>) {
        store->updateUrl(uri, canonicalUrl, ttlSeconds);
        // updateUrl returns nothing, so script gets back the canonical URL it passed in, even when
        // no item was stored under uri.
        onSuccess(canonicalUrl);
    });
}

}  // namespace dastrel
