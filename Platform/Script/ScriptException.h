// An exception raised by script, or a failure of the script layer itself (a context that is gone, a
// value that cannot be converted).
//
// When script threw, `value()` holds the thrown value and `description()` is its "message" property
// when it has a string one (an Error object), else its string form. A native function that throws a
// ScriptException with a value rethrows that very value into script.
//
// Thread safety: immutable once made; may be copied and destroyed on any thread (the held value is
// released on its context's queue).
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Script/Export.h"
#include "Platform/Script/ScriptValue.h"

#include <optional>
#include <string>

namespace platform::script {

class PLATFORM_SCRIPT_EXPORT ScriptException : public foundation::Error {
public:
    explicit ScriptException(std::string message);
    ScriptException(std::string message, ScriptValue value);

    // Makes the exception for a value that script threw.
    // REQUIRES: on the value's context queue.
    static ScriptException fromThrownValue(const ScriptValue& value);

    std::string description() const override;

    // The value script threw; nothing for failures of the script layer.
    const std::optional<ScriptValue>& value() const;

private:
    std::string message_;
    std::optional<ScriptValue> value_;
};

}  // namespace platform::script
