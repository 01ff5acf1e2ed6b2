// The start-up's failure when the key store cannot give the record store its key or salt: the keys that
// protect this device's data are missing or damaged (the key store's own reason is logged where the record
// store fails to open). No restart brings them back, so the error screen does not suggest one.
//
// Thread safety: immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"

#include <string>

namespace tarvelle {

class TARVELLE_EXPORT StoreKeysError : public platform::foundation::Error {
public:
    static constexpr const char* kDescription = "The keys that protect this device's data are missing or damaged.";

    std::string description() const override { return kDescription; }
};

}  // namespace tarvelle
