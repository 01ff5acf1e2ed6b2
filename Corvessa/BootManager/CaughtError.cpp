/*
 * Copies a caught error through its tested dynamic type, so that a completion can still recognise
 * the two boot error types after the catch block ends; others keep only their description.
 */
#include "Corvessa/BootManager/CaughtError.h"

#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"

namespace corvessa {

platform::foundation::ErrorPtr caughtError(const platform::foundation::Error& error) {
    if (auto boot = dynamic_cast<const BootstrapError*>(&error)) return platform::foundation::makeError(*boot);
    if (auto worker = dynamic_cast<const WorkerEnvironmentError*>(&error)) return platform::foundation::makeError(*worker);
    return platform::foundation::makeError(platform::foundation::GenericError(error.description()));
}

}  // namespace corvessa
