/*
 * Fallback deliveries that reduce several arguments or ready JSON text to a single send call.
 */
#include "Outside/Cumulex/CallbackChannel.h"

#include "Platform/Foundation/JSON.h"

namespace outside::cumulex {

void CallbackChannel::sendArguments(std::vector<std::optional<platform::foundation::JSON>> values) {
    platform::foundation::JSON list = platform::foundation::JSON::array();
    // A default JSON is null, so {1, nothing, 2} goes out as [1, null, 2].
    for (auto& value : values) list.push_back(value ? std::move(*value) : platform::foundation::JSON());
    send(std::move(list));
}

void CallbackChannel::sendJSONText(std::string text) { send(platform::foundation::parseJSONOrThrow(text)); }

}  // namespace outside::cumulex
