// Whether a request for a key may make it when the key store has none.
//
// A key is made only together with what it seals: a store asks with `allowed` only while nothing it sealed
// can exist yet (its file is not there, or it is about to be replaced whole), and with `notAllowed`
// otherwise. A key missing while what it sealed remains (a lost or older key store, a store moved in from
// elsewhere) is then reported (SecurityError keyStoreMissing) instead of replaced by one that can never
// open that data.
//
// Thread safety: a value; keyCreationFor may run on any thread.
#pragma once

#include "Platform/Security/Export.h"

#include <filesystem>
#include <span>

namespace platform::security {

enum class KeyCreation { allowed, notAllowed };

// For a store whose sealed data lives in `files`: `allowed` while none of them holds a byte (each missing
// or empty), else `notAllowed`, also when one cannot be examined (it may hold sealed data).
PLATFORM_SECURITY_EXPORT KeyCreation keyCreationFor(std::span<const std::filesystem::path> files);

}  // namespace platform::security
