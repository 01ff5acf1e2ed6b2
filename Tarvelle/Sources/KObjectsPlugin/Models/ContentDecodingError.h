// The URL error "cannot decode content data" (code -1016, no user info): an answer that is JSON but not of
// the shape the record browsing parsers read.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/ErrorCode.h"
#include "Tarvelle/Export.h"

#include <string>

namespace tarvelle {

class TARVELLE_EXPORT ContentDecodingError : public platform::foundation::Error,
                                             public platform::foundation::CodedError {
public:
    static constexpr int kCode = -1016;

    std::string description() const override { return "The content data could not be decoded."; }
    int errorCode() const override { return kCode; }
};

}  // namespace tarvelle
