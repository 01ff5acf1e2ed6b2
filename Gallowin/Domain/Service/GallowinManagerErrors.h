// The error that the host's database key and salt providers throw when they cannot produce their key
// material, with the key store's reason when it gave one. The manager never throws it itself; it reaches the
// record store through those providers, and the manager logs its description when the store cannot open.
//
// Thread safety: an immutable value.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>
#include <utility>

namespace gallowin {

class GALLOWIN_EXPORT GallowinManagerErrors : public platform::foundation::Error {
public:
    enum class Code { FailedToGetEncryptionKey };

    explicit GallowinManagerErrors(Code code = Code::FailedToGetEncryptionKey,
                                   platform::foundation::ErrorPtr cause = nullptr)
        : code_(code), cause_(std::move(cause)) {}

    Code code() const { return code_; }
    // Why the material could not be had, when known.
    const platform::foundation::ErrorPtr& cause() const { return cause_; }
    // "FailedToGetEncryptionKey", then ": " and the cause's description when there is one.
    std::string description() const override {
        return cause_ ? "FailedToGetEncryptionKey: " + cause_->description() : "FailedToGetEncryptionKey";
    }

private:
    Code code_;
    platform::foundation::ErrorPtr cause_;
};

}  // namespace gallowin
