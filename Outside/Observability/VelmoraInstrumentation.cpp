/*
 * Keeps one map from key to session for the whole process, guarded by one mutex. Lookup hands out
 * shared ownership, so a session stays alive for whoever found it even after its key is replaced
 * or removed. The overload taking a provider builds a session and passes it to the plain one.
 */
#include "Outside/Observability/VelmoraInstrumentation.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace outside::observability {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<InstrumentedSession>> sessions;
};

// Never destroyed: sessions are looked up and used on any thread, also while the process exits.
Registry& registry() {
    static auto* shared = new Registry();
    return *shared;
}

}  // namespace

std::shared_ptr<InstrumentedSession> VelmoraInstrumentation::session(const std::string& key) {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto found = shared.sessions.find(key);
    return found == shared.sessions.end() ? nullptr : found->second;
}

void VelmoraInstrumentation::registerSession(const std::string& key, std::shared_ptr<InstrumentedSession> session) {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.sessions[key] = std::move(session);
}

std::shared_ptr<ProviderInstrumentedSession> VelmoraInstrumentation::registerSession(
    const std::string& key, std::shared_ptr<InstrumentationProvider> provider) {
    if (key.empty()) throw std::invalid_argument("A session needs a key");
    auto session = ProviderInstrumentedSession::make(std::move(provider));
    // This call takes the registry's mutex itself, so it must not be held here: std::mutex is not
    // recursive.
    registerSession(key, session);
    return session;
}

void VelmoraInstrumentation::removeSession(const std::string& key) {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.sessions.erase(key);
}

}  // namespace outside::observability
