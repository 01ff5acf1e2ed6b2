// Errors of the bridge framework.
//
// `invalidArguments` is also what script receives when a bound method's arguments do not decode: the
// failure object {"code": "INVALID_ARGUMENTS", "message": <what failed>}.
//
// Thread safety: immutable once made.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"

#include <string>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT CumulexError : public platform::foundation::Error {
public:
    enum class Code {
        invalidArguments,    // a bound method's arguments did not decode
        decodingFailed,      // a value did not fit the type asked for
        duplicateNamespace,  // two plugins of one bridge share a namespace
        duplicateMethod,     // a plugin bound one method name twice
    };

    CumulexError(Code code, std::string message);

    Code code() const { return code_; }
    // The upper-case text of the code: "INVALID_ARGUMENTS", "DECODING_FAILED", "DUPLICATE_NAMESPACE",
    // "DUPLICATE_METHOD".
    std::string codeText() const;
    std::string description() const override { return message_; }
    // {"code": codeText(), "message": description()}.
    platform::foundation::JSON failure() const;

private:
    Code code_;
    std::string message_;
};

}  // namespace outside::cumulex
