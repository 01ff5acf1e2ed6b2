// Whether an operation succeeded and its message, as passed to the priming schema builder.
//
// Thread safety: a value type.
#pragma once

#include "Skelmira/Export.h"

#include <optional>
#include <string>

namespace skelmira {

struct SKELMIRA_EXPORT O11yErrorSchema {
    O11yErrorSchema(bool isSuccess, std::optional<std::string> statusMessage)
        : isSuccess(isSuccess), statusMessage(std::move(statusMessage)) {}

    bool operator==(const O11yErrorSchema&) const = default;

    bool isSuccess;
    std::optional<std::string> statusMessage;
};

}  // namespace skelmira
