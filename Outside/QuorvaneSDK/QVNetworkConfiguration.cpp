/*
 * Keeps the extra trust anchor and a change counter under one mutex. Both change in the same
 * locked step, so whoever sees a new generation then reads that anchor or a later one.
 */
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"

#include <mutex>
#include <utility>

namespace outside::quorvanesdk {

namespace {

struct Settings {
    std::mutex mutex;
    std::optional<std::string> extraTrustAnchorPEM;
    std::uint64_t generation = 0;
};

// Never destroyed, so threads still running while the process exits can go on using the mutex.
Settings& settings() {
    static auto* instance = new Settings();
    return *instance;
}

}  // namespace

void QVNetworkConfiguration::setExtraTrustAnchorPEM(std::optional<std::string> pem) {
    std::lock_guard lock(settings().mutex);
    settings().extraTrustAnchorPEM = std::move(pem);
    // Counts calls, not differences: setting the same text again also raises it.
    ++settings().generation;
}

std::optional<std::string> QVNetworkConfiguration::extraTrustAnchorPEM() {
    std::lock_guard lock(settings().mutex);
    return settings().extraTrustAnchorPEM;
}

platform::net::URLSessionConfiguration QVNetworkConfiguration::sessionConfiguration() {
    platform::net::URLSessionConfiguration configuration;
    configuration.extraTrustAnchorPEM = extraTrustAnchorPEM();
    return configuration;
}

std::uint64_t QVNetworkConfiguration::generation() {
    std::lock_guard lock(settings().mutex);
    return settings().generation;
}

}  // namespace outside::quorvanesdk
