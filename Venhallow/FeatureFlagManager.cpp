/*
 * Holds the feature flags in memory and edits them by copy and swap: a change works on a copy of
 * the list and puts it back in one step, so a reader never meets a half-edited flag. Operations
 * that change state take changeMutex_ first and stateMutex_ second, and hold the second just long
 * enough to copy or swap fields. Calls to the cache and the instrumentation therefore run with
 * stateMutex_ free. Saved state comes back through load() and goes out through save(), both of
 * which do nothing without a cache.
 */
#include "Venhallow/FeatureFlagManager.h"

#include "Platform/Foundation/JSON.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/PlatformAPI.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace venhallow {

using platform::foundation::JSON;

namespace {

using ChangeLock = std::lock_guard<std::recursive_mutex>;

// An empty file gives an empty string, not an error: streaming no characters marks contents as
// failed, while the check after it looks at file.
std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw platform::foundation::GenericError("Could not read the file at " + path);
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) throw platform::foundation::GenericError("Could not read the file at " + path);
    return contents.str();
}

// The text as a double-quoted source-code string literal.
std::string stringLiteral(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up, the parts of multi-byte UTF-8 characters, are
    // copied unchanged; as negative values they would pass the c < 0x20 test and be escaped.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escape[12];
                    std::snprintf(escape, sizeof escape, "\\u{%X}", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

// Copies all four fields under one shared lock, so they belong to the same moment. save() and
// load() can then call the cache with stateMutex_ free, and the shared pointers keep the objects
// alive meanwhile.
FeatureFlagManager::Snapshot FeatureFlagManager::snapshot() const {
    std::shared_lock lock(stateMutex_);
    return Snapshot{flags_, cache_, instrumentation_, logger_};
}

// Callers hold changeMutex_, so no other thread's change slips in between their copy and this
// swap. They must not hold stateMutex_, which is not recursive.
void FeatureFlagManager::replaceFlags(std::vector<FeatureFlag> flags) {
    std::unique_lock lock(stateMutex_);
    flags_ = std::move(flags);
}

void FeatureFlagManager::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    if (!platformAPI) return;
    ChangeLock change(changeMutex_);
    if (platformAPI->cache()) {
        // The cache must be in place before load(), which reads from it. Only flags already in the
        // list are restored; flags set later need another load().
        setCache(platformAPI->cache());
        load();
    }
    if (platformAPI->instrumentation()) setInstrumentation(platformAPI->instrumentation());
    if (platformAPI->logger()) setLogger(platformAPI->logger());
}

std::vector<FeatureFlag> FeatureFlagManager::flags() const {
    std::shared_lock lock(stateMutex_);
    return flags_;
}

// Replaces the list in memory only: it logs no event and does not save.
void FeatureFlagManager::setFlags(std::vector<FeatureFlag> flags) {
    ChangeLock change(changeMutex_);
    replaceFlags(std::move(flags));
}

std::vector<std::string> FeatureFlagManager::scopes() const {
    std::shared_lock lock(stateMutex_);
    return scopes_;
}

// Does not filter the flags already held; scopes are applied in configureFlags().
void FeatureFlagManager::setScopes(std::vector<std::string> scopes) {
    ChangeLock change(changeMutex_);
    std::unique_lock lock(stateMutex_);
    scopes_ = std::move(scopes);
}

std::shared_ptr<tessaline::Cache> FeatureFlagManager::cache() const {
    std::shared_lock lock(stateMutex_);
    return cache_;
}

void FeatureFlagManager::setCache(std::shared_ptr<tessaline::Cache> cache) {
    ChangeLock change(changeMutex_);
    std::unique_lock lock(stateMutex_);
    cache_ = std::move(cache);
}

std::shared_ptr<tessaline::Instrumentation> FeatureFlagManager::instrumentation() const {
    std::shared_lock lock(stateMutex_);
    return instrumentation_;
}

void FeatureFlagManager::setInstrumentation(std::shared_ptr<tessaline::Instrumentation> instrumentation) {
    ChangeLock change(changeMutex_);
    std::unique_lock lock(stateMutex_);
    instrumentation_ = std::move(instrumentation);
}

std::shared_ptr<tessaline::Logger> FeatureFlagManager::logger() const {
    std::shared_lock lock(stateMutex_);
    return logger_;
}

void FeatureFlagManager::setLogger(std::shared_ptr<tessaline::Logger> logger) {
    ChangeLock change(changeMutex_);
    std::unique_lock lock(stateMutex_);
    logger_ = std::move(logger);
}

void FeatureFlagManager::configureFlags(const std::string& flagPath, std::vector<std::string> scopes,
                                        std::shared_ptr<tessaline::Cache> cache,
                                        std::shared_ptr<tessaline::Instrumentation> instrumentation) {
    ChangeLock change(changeMutex_);
    // Read before any field is replaced, so an unreadable file throws with the manager untouched.
    std::string document = readWholeFile(flagPath);
    {
        // Released at the end of this block, because replaceFlags(), load() and save() lock
        // stateMutex_ again.
        std::unique_lock lock(stateMutex_);
        // Copied, not moved, since the filter below still needs the list.
        scopes_ = scopes;
        cache_ = std::move(cache);
        instrumentation_ = std::move(instrumentation);
    }
    std::vector<FeatureFlag> kept;
    for (auto& flag : decodeFeatureFlags(document)) {
        // With scopes {"Release"}, a flag of scope "DevMode" is dropped; with no scopes, every
        // flag is.
        if (std::find(scopes.begin(), scopes.end(), flag.scope) != scopes.end()) kept.push_back(std::move(flag));
    }
    replaceFlags(std::move(kept));
    // Must come before save(): in the other order the document's values could overwrite the saved
    // entries, and the developer overrides stored there would be lost.
    load();
    save();
}

void FeatureFlagManager::updateDataSource(const std::string& name, const JSON& json) {
    ChangeLock change(changeMutex_);
    std::vector<FeatureFlag> refreshed;
    // flags() returns a copy and frees stateMutex_ before the loop, so logToggleEvent() can lock
    // it again.
    for (const auto& flag : flags()) {
        refreshed.push_back(flag.refreshed(name, json));
        // A source may change without moving the effective value; then no event is logged, but the
        // refreshed flag is still kept and saved. Events go out before the swap, so an
        // instrumentation that asks value() during the call gets the old answer.
        if (refreshed.back().effectiveValue() != flag.effectiveValue()) logToggleEvent(refreshed.back(), name);
    }
    replaceFlags(std::move(refreshed));
    save();
}

std::string FeatureFlagManager::description() const {
    std::shared_lock lock(stateMutex_);
    std::string text = "Scopes: [";
    for (std::size_t i = 0; i < scopes_.size(); ++i) {
        if (i > 0) text += ", ";
        text += stringLiteral(scopes_[i]);
    }
    text += "]\n";
    for (const auto& flag : flags_) text += flag.description() + "\n";
    return text;
}

std::vector<std::string> FeatureFlagManager::allEnabledFlags() const {
    std::vector<std::string> names;
    std::shared_lock lock(stateMutex_);
    for (const auto& flag : flags_) {
        if (flag.effectiveValue()) names.push_back(flag.name);
    }
    return names;
}

void FeatureFlagManager::logToggleEvent(const FeatureFlag& flag, const std::string& source) {
    // Takes its own pointer and lets go of stateMutex_ before the sink runs, so the sink may read
    // the manager.
    auto sink = instrumentation();
    if (!sink) return;
    using Event = tessaline::InstrumentationEvent;
    Event event("ToggleFeatureFlag", JSON{{"source", source}, {"name", flag.name}, {"state", flag.effectiveValue()}},
                Event::SchemaType::interaction, Event::EventType::crud, std::nullopt,
                Event::Page(std::nullopt, std::nullopt, "native", std::nullopt),
                Event::Locator("featureflag-item", "featureflag", JSON{{"devNameOrId", "ToggleFeatureFlag"}}),
                std::nullopt);
    sink->logEvent(event);
}

void FeatureFlagManager::removeAllFlags() {
    ChangeLock change(changeMutex_);
    replaceFlags({});
}

bool FeatureFlagManager::value(const std::string& key) const {
    std::shared_lock lock(stateMutex_);
    for (const auto& flag : flags_) {
        if (flag.name == key) return flag.effectiveValue();
    }
    return false;
}

void FeatureFlagManager::setDeveloperOverride(std::optional<bool> value, const std::string& key) {
    ChangeLock change(changeMutex_);
    std::vector<FeatureFlag> changed = flags();
    for (auto& flag : changed) {
        // The loop goes on after a match to reach duplicates. A key that matches nothing logs
        // nothing, yet the list is still saved.
        if (flag.name != key) continue;
        flag.developerOverride = value;
        // Logged even when the effective value stays the same, unlike in updateDataSource().
        logToggleEvent(flag, "DeveloperOverride");
    }
    replaceFlags(std::move(changed));
    save();
}

void FeatureFlagManager::save() {
    ChangeLock change(changeMutex_);
    Snapshot state = snapshot();
    if (!state.cache) return;
    for (const auto& flag : state.flags) {
        std::string encoded;
        try {
            encoded = encodeFeatureFlag(flag);
        } catch (const std::exception&) {
            if (state.logger) state.logger->log("Caught error encoding flag", tessaline::LogLevel::warning);
            // One flag that cannot be encoded does not keep the others from being saved.
            continue;
        }
        // The answer may come on another thread after save() has returned, so the callback owns
        // copies of the logger and the name and does not touch the manager.
        state.cache->saveHandedOver(std::move(encoded), flag.name,
                                    [logger = state.logger, name = flag.name](bool stored) {
                                        if (!stored && logger) {
                                            logger->log("Error saving flag: " + name, tessaline::LogLevel::warning);
                                        }
                                    });
    }
}

void FeatureFlagManager::load() {
    ChangeLock change(changeMutex_);
    Snapshot state = snapshot();
    if (!state.cache) return;
    for (auto& flag : state.flags) {
        auto entry = state.cache->load(flag.name);
        if (!entry) continue;
        auto cached = decodeFeatureFlag(*entry);
        if (!cached) continue;
        // Assigned even when the entry holds no override, so an override present only in memory is
        // removed.
        flag.developerOverride = cached->developerOverride;
        for (auto& source : flag.dataSources) {
            // Searched from the end, so the last cached source of a name decides: false then true
            // restores true. If that last one has no value, the break still ends the search and
            // the current value stays.
            for (auto it = cached->dataSources.rbegin(); it != cached->dataSources.rend(); ++it) {
                if (it->name != source.name) continue;
                if (it->value) source.value = it->value;
                break;
            }
        }
    }
    replaceFlags(std::move(state.flags));
}

bool FeatureFlagManager::isCacheAvailable(const std::shared_ptr<tessaline::Cache>& cache, const std::string& jsonFile) {
    if (!cache) return false;
    std::vector<FeatureFlag> flags;
    try {
        flags = decodeFeatureFlags(readWholeFile(jsonFile));
    } catch (const platform::foundation::Error&) {
        return false;
    }
    for (const auto& flag : flags) {
        // An entry counts by being there; it is not decoded, so load() may still restore nothing
        // from it.
        if (cache->load(flag.name)) return true;
    }
    return false;
}

}  // namespace venhallow
