/*
 * Turns a bridge error into its code text and into the failure object handed to script.
 */
#include "Outside/Cumulex/CumulexError.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace outside::cumulex {

CumulexError::CumulexError(Code code, std::string message) : code_(code), message_(std::move(message)) {}

std::string CumulexError::codeText() const {
    switch (code_) {
        case Code::invalidArguments: return "INVALID_ARGUMENTS";
        case Code::decodingFailed: return "DECODING_FAILED";
        case Code::duplicateNamespace: return "DUPLICATE_NAMESPACE";
        case Code::duplicateMethod: return "DUPLICATE_METHOD";
    }
    // The switch has no default, so compilers can warn about an enumerator left out; only a value
    // outside the enumeration gets here.
    return "UNKNOWN";
}

platform::foundation::JSON CumulexError::failure() const {
    return platform::foundation::JSON{{"code", codeText()}, {"message", message_}};
}

}  // namespace outside::cumulex
