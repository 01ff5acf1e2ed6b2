// The three capabilities that the object metadata service takes from its platform API and hands to
// each of its data services, so that all of them share one transport, one blob store and one logger.
//
// Thread safety: a value type; each capability has the threading of its implementation.
#pragma once

#include "Hestrand/Export.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"

#include <memory>

namespace hestrand {

struct HESTRAND_EXPORT RequiredAPI {
    std::shared_ptr<tessaline::Network> network;
    std::shared_ptr<tessaline::Cache> cache;
    std::shared_ptr<tessaline::Logger> logger;
};

}  // namespace hestrand
