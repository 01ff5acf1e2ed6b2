// The error that the host's database key and salt providers throw when they cannot produce their key
// material. The manager never throws it itself; it reaches the record store through those providers.
//
// Thread safety: an immutable value.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace gallowin {

class GALLOWIN_EXPORT GallowinManagerErrors : public platform::foundation::Error {
public:
    enum class Code { FailedToGetEncryptionKey };

    explicit GallowinManagerErrors(Code code = Code::FailedToGetEncryptionKey) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override { return "FailedToGetEncryptionKey"; }
    bool operator==(const GallowinManagerErrors&) const = default;

private:
    Code code_;
};

}  // namespace gallowin
