// Turns a caught boot error into an ErrorPtr for a completion, keeping its type where callers test it.
//
// Thread safety: a pure function.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

namespace corvessa {

// A copy of `error` when it is a BootstrapError or a WorkerEnvironmentError; otherwise a GenericError
// with its description.
CORVESSA_EXPORT platform::foundation::ErrorPtr caughtError(const platform::foundation::Error& error);

}  // namespace corvessa
