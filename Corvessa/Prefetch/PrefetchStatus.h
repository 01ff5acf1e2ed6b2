// The state of one prefetch run as the worker reports it: running, done, error or stopped, the page
// references the run abandoned, and a message.
//
// Coded as {"state", "abandoned" (a list of page references), "message"}; the two last are written only
// when present, and read as absent when missing or null.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/PageRef.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace corvessa {

enum class PrefetchStatusState { running, done, error, stopped };

// "running", "done", "error", "stopped".
CORVESSA_EXPORT std::string rawValue(PrefetchStatusState state);

struct CORVESSA_EXPORT PrefetchStatus {
    PrefetchStatusState state = PrefetchStatusState::running;
    std::optional<std::vector<PageRef>> abandoned;
    std::optional<std::string> message;

    bool operator==(const PrefetchStatus&) const = default;

    // The state, "-[", the abandoned page references' types joined by ",", "]", then "-" and the message
    // when there is one: "error-[a,b]-Timed out", "done-[]".
    std::string description() const;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const PrefetchStatus& status);
// Throws nlohmann::json::exception for a missing or unknown state or a member of another kind.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, PrefetchStatus& status);

}  // namespace corvessa
