// The process's registry of instrumented sessions by key: the host registers the signed-in user's session
// under the user's key before it builds the runtime, and the runtime finds it there.
//
// Registering under a key that has a session replaces it; removing an unknown key does nothing.
//
// Thread safety: every function may be called from any thread at the same time.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Outside/Observability/ProviderInstrumentedSession.h"

#include <memory>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT VelmoraInstrumentation {
public:
    VelmoraInstrumentation() = delete;

    // The session registered under `key`, or null.
    static std::shared_ptr<InstrumentedSession> session(const std::string& key);
    static void registerSession(const std::string& key, std::shared_ptr<InstrumentedSession> session);
    static void removeSession(const std::string& key);

    // Makes a session over the host's `provider` (ProviderInstrumentedSession), registers it under `key`
    // (replacing any session there) and returns it. Throws std::invalid_argument for an empty key or a
    // null provider; nothing is registered then.
    static std::shared_ptr<ProviderInstrumentedSession> registerSession(
        const std::string& key, std::shared_ptr<InstrumentationProvider> provider);
};

}  // namespace outside::observability
