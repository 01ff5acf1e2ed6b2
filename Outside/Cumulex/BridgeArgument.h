// One argument of a bound method as the caller passed it, before it is decoded: a JSON value, or a
// callback when the caller passed a function. The bridge makes these from script values; tests make
// them directly.
//
// Thread safety: a value type; the callback channel may be used from any thread.
#pragma once

#include "Outside/Cumulex/CallbackChannel.h"
#include "Outside/Cumulex/Export.h"
#include "Platform/Foundation/JSON.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace outside::cumulex {

struct OUTSIDE_CUMULEX_EXPORT BridgeArgument {
    // The argument as JSON; nothing for undefined and for functions.
    std::optional<platform::foundation::JSON> value;
    // Instead of `value`, the argument as JSON text that parseJSON accepts, when the connection has it
    // so (the script bridge): decoding reads the text once, into the parameter's type.
    std::optional<std::string> text;
    // Set when the argument is a function.
    std::shared_ptr<CallbackChannel> callback;
};

// A bound method with its arguments still undecoded. Returns the encoded result (nothing for none or
// undefined). When the arguments do not decode it calls nothing; it answers the failure object of
// CumulexError::Code::invalidArguments through the last callback argument, or throws that CumulexError
// when the caller passed no function.
using BoundFunction =
    std::function<std::optional<platform::foundation::JSON>(const std::vector<BridgeArgument>& arguments)>;

// Reports arguments that did not decode, as BoundFunction describes.
OUTSIDE_CUMULEX_EXPORT void reportInvalidArguments(const std::vector<BridgeArgument>& arguments,
                                                   const std::string& message);

}  // namespace outside::cumulex
