// Encodes C++ values into script values of a context: objects with the record's keys, arrays for
// sequences, strings, numbers and booleans as such. An empty optional (the "nothing" of a completion)
// encodes as undefined, the encoder's empty value.
//
// Thread safety: stateless; encode() REQUIRES the context's queue.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/ValueCoding.h"
#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT JSValueEncoder {
public:
    JSValueEncoder() = default;

    // Throws what to_json throws.
    template <class T>
    platform::script::ScriptValue encode(const T& value, platform::script::ScriptContext& context) const {
        SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
        auto json = encodeValue(value);
        return json ? platform::script::ScriptValue::fromJSON(context, *json)
                    : platform::script::ScriptValue::makeUndefined(context);
    }
};

}  // namespace outside::cumulex
