// The outcome of a data load, as passed to the component-load schema builder.
//
// Thread safety: a value type.
#pragma once

#include "Skelmira/Export.h"

#include <optional>
#include <string>

namespace skelmira {

struct SKELMIRA_EXPORT O11yStatusSchema {
    O11yStatusSchema(bool isSuccess, std::optional<std::string> statusMessage, std::optional<std::string> cachePolicy,
                     std::optional<bool> isFromCache, std::optional<bool> isForcedRefresh)
        : isSuccess(isSuccess),
          statusMessage(std::move(statusMessage)),
          cachePolicy(std::move(cachePolicy)),
          isFromCache(isFromCache),
          isForcedRefresh(isForcedRefresh) {}

    bool operator==(const O11yStatusSchema&) const = default;

    bool isSuccess;
    std::optional<std::string> statusMessage;
    std::optional<std::string> cachePolicy;
    std::optional<bool> isFromCache;
    std::optional<bool> isForcedRefresh;
};

}  // namespace skelmira
