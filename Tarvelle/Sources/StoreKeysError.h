// The start-up's failure when the record store cannot have its keys, in one of two kinds:
// - missingOrDamaged: its key or salt is missing or damaged while the store they sealed exists, or the
//   store does not open under them (material of another data root, or damage). The data on this device
//   cannot be read without them and no restart brings them back: only starting over does.
// - unavailable: the key store could not be read or written (a full disk, no permission). The reason says
//   why, and a start once that is mended works.
// Which one is read from the SecurityError that the failure of the service manager carries (its own, or
// the cause of a key provider's error); a failure that carries none is no keys failure.
//
// Thread safety: immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Security/SecurityError.h"
#include "Tarvelle/Export.h"

#include <optional>
#include <string>
#include <utility>

namespace tarvelle {

class TARVELLE_EXPORT StoreKeysError : public platform::foundation::Error {
public:
    enum class Kind { missingOrDamaged, unavailable };

    static constexpr const char* kMissingOrDamagedDescription =
        "The keys that protect this device's data are missing or damaged.";

    StoreKeysError(Kind kind, platform::security::SecurityError reason) : kind_(kind), reason_(std::move(reason)) {}

    // The keys failure of `failure` (why the service manager was not made); nothing when it carries no
    // SecurityError.
    static std::optional<StoreKeysError> about(const platform::foundation::ErrorPtr& failure);

    Kind kind() const { return kind_; }
    const platform::security::SecurityError& reason() const { return reason_; }
    // kMissingOrDamagedDescription, or for an unavailable key store the reason's description with the
    // system's reason ("The key store file could not be read or written (No space left on device).").
    std::string description() const override;

private:
    Kind kind_;
    platform::security::SecurityError reason_;
};

}  // namespace tarvelle
