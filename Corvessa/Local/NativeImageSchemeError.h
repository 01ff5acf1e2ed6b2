// Why the "nativeimage" scheme handler failed a task without asking, or against, its delegate.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT NativeImageSchemeError : public platform::foundation::Error {
public:
    enum class Code {
        binaryDataManagerUnavailable,  // the handler has no (living) delegate
        invalidImageURL,               // the task has no URL, or the URL has no https form
        notAnImage,                    // the delegate's data is not an image
    };

    explicit NativeImageSchemeError(Code code) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override;

private:
    Code code_;
};

}  // namespace corvessa
