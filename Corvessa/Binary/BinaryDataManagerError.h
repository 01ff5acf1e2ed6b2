// The error of the binary data manager and of what it serves (the image scheme, the local server, the
// cache-aware network adapter).
//
// `description()` is the fixed message. Equal by case.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT BinaryDataManagerError : public platform::foundation::Error {
public:
    enum class Code {
        invalidImageURL,  // "Image URL is invalid!"
        failedDownload,   // "Binary data download failed!"
    };

    explicit BinaryDataManagerError(Code code) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override;

    bool operator==(const BinaryDataManagerError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

}  // namespace corvessa
