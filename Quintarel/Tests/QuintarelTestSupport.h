// Shared fixtures of the Quintarel tests: a platform API over an in-memory cache and a recording logger.
#pragma once

#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "Tessaline/Network.h"
#include "Tessaline/PlatformAPI.h"

#include <memory>

namespace quintarel::testing {

inline std::shared_ptr<tessaline::PlatformAPI> makePlatformAPI(std::shared_ptr<tessaline::Cache> cache,
                                                                std::shared_ptr<tessaline::Logger> logger,
                                                                std::shared_ptr<tessaline::Network> network = nullptr) {
    return std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, std::move(network), std::move(cache), nullptr, nullptr, std::move(logger), nullptr);
}

}  // namespace quintarel::testing
