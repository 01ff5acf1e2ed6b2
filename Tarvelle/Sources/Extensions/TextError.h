// A plain message text raised as the error of a failed step. Like any such text, it describes itself with
// the platform's generic text, kGenericDescription; the message itself belongs in the log only.
//
// Thread safety: immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"

#include <string>

namespace tarvelle {

class TARVELLE_EXPORT TextError : public platform::foundation::Error {
public:
    static constexpr const char* kGenericDescription = "The operation could not be completed.";

    explicit TextError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }
    std::string description() const override { return kGenericDescription; }

private:
    std::string message_;
};

}  // namespace tarvelle
