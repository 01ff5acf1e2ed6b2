// Decodes script values into C++ values through their JSON form (as JSON.stringify sees them): object
// properties by key, arrays as sequences, strings, numbers and booleans as such; an absent or
// undefined property decodes as an empty optional, a string into a string-backed enumeration through
// its from_json.
//
// Thread safety: stateless; decode() REQUIRES the value's context queue.
#pragma once

#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/ValueCoding.h"
#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/ScriptException.h"
#include "Platform/Script/ScriptValue.h"

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT JSValueDecoder {
public:
    JSValueDecoder() = default;

    // Throws CumulexError (decodingFailed) when the value does not fit T or has no JSON form.
    template <class T>
    T decode(const platform::script::ScriptValue& value) const {
        SCRIPT_ASSERT_ON_CONTEXT_QUEUE(value);
        std::optional<platform::foundation::JSON> json;
        try {
            json = value.toJSON();
        } catch (const platform::script::ScriptException& error) {
            throw CumulexError(CumulexError::Code::decodingFailed, error.description());
        }
        return decodeValue<T>(json);
    }
};

}  // namespace outside::cumulex
