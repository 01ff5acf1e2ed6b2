/*
 * Turns a prefetch status into short text and to and from JSON. One switch names each state, and
 * the reader searches for a state by comparing those same names, so writing and reading agree on
 * the spelling. An unknown name throws, and the caller decides what to do with the bad status.
 */
#include "Corvessa/Prefetch/PrefetchStatus.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

std::string rawValue(PrefetchStatusState state) {
    switch (state) {
        case PrefetchStatusState::running: return "running";
        case PrefetchStatusState::done: return "done";
        case PrefetchStatusState::error: return "error";
        case PrefetchStatusState::stopped: return "stopped";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "error";
}

namespace {

PrefetchStatusState stateFromRawValue(const JSON& json) {
    const auto text = json.get<std::string>();
    // A state added to the enumeration must join this list too, or it would be written but refused
    // when read.
    for (auto state : {PrefetchStatusState::running, PrefetchStatusState::done, PrefetchStatusState::error,
                       PrefetchStatusState::stopped}) {
        if (rawValue(state) == text) return state;
    }
    throw JSON::other_error::create(501, "unknown prefetch state " + text, &json);
}

}  // namespace

std::string PrefetchStatus::description() const {
    std::string text = rawValue(state) + "-[";
    if (abandoned) {
        // An absent list and an empty one both print as "[]".
        for (std::size_t i = 0; i < abandoned->size(); ++i) text += (i ? "," : "") + (*abandoned)[i].type;
    }
    text += "]";
    if (message) text += "-" + *message;
    return text;
}

void to_json(JSON& json, const PrefetchStatus& status) {
    json = JSON{{"state", rawValue(status.state)}};
    platform::foundation::encodeOptional(json, "abandoned", status.abandoned);
    platform::foundation::encodeOptional(json, "message", status.message);
}

void from_json(const JSON& json, PrefetchStatus& status) {
    status.state = stateFromRawValue(json.at("state"));
    status.abandoned = platform::foundation::decodeOptional<std::vector<PageRef>>(json, "abandoned");
    status.message = platform::foundation::decodeOptional<std::string>(json, "message");
}

}  // namespace corvessa
