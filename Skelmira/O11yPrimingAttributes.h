// The figures of one priming run, gathered by callers before they build the priming schema message.
// Every field starts absent.
//
// Thread safety: a value type.
#pragma once

#include "Skelmira/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skelmira {

struct SKELMIRA_EXPORT O11yPrimingAttributes {
    bool operator==(const O11yPrimingAttributes&) const = default;

    std::optional<bool> isFullSync;
    std::optional<bool> isForcedRefresh;
    std::optional<std::vector<std::string>> objectsList;
    std::optional<std::uint32_t> totalRecords;
    std::optional<std::uint32_t> successRecordsCount;
    std::optional<std::uint32_t> totalPageRefs;
    std::optional<std::uint32_t> successPageRefsCount;
};

}  // namespace skelmira
