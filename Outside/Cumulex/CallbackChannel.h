// Where the calls of one script callback go: into a script function (the bridge's channel) or into a
// recording (tests). A `Callback<T>` encodes its value and sends it here.
//
// Thread safety: send() may be called from any thread, any number of times; an implementation carries
// each call to the script's own queue.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT CallbackChannel {
public:
    virtual ~CallbackChannel() = default;

    // Delivers one call with `value` as its argument; nothing stands for the script's undefined.
    virtual void send(std::optional<platform::foundation::JSON> value) = 0;

    // Delivers one call with several arguments, in order (nothing stands for undefined). Channels that
    // take one value only get them as one array, undefined written as null.
    virtual void sendArguments(std::vector<std::optional<platform::foundation::JSON>> values);

    // Delivers one call whose argument is already written as JSON text (the text toJSONString gives),
    // so a script channel hands it to the engine without building the value first. Channels without a
    // faster way parse it and send the value.
    virtual void sendJSONText(std::string text);
};

}  // namespace outside::cumulex
