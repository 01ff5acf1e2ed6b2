// The application's feature flags: loaded from the flags document, filtered to the configured scopes,
// fed by run-time source documents and developer overrides, and persisted one cache entry per flag (the
// key is the flag's name, the value its JSON object). A change of a flag's value is reported as a
// "ToggleFeatureFlag" instrumentation event. Registered as ("FeatureFlagManager", 0).
//
// Thread safety: every operation may be called from any thread. Readers (value, allEnabledFlags,
// description, the accessors) never wait for cache or instrumentation work; operations that change the
// manager run one at a time, and call the cache, logger and instrumentation inline on the calling thread.
// Those must not change the manager from inside their calls. The flags are handed over to the cache
// (tessaline::Cache::saveHandedOver), so that a save from the main thread does not wait for the disk; a
// refused write is logged when the cache answers it, on the thread that stored it.
#pragma once

#include "Tessaline/Cache.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"
#include "Venhallow/Export.h"
#include "Venhallow/FeatureFlag.h"

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace venhallow {

class VENHALLOW_EXPORT FeatureFlagManager : public tessaline::Service {
public:
    FeatureFlagManager() = default;
    FeatureFlagManager(const FeatureFlagManager&) = delete;
    FeatureFlagManager& operator=(const FeatureFlagManager&) = delete;
    ~FeatureFlagManager() override = default;

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"FeatureFlagManager", 0}; }

    // Takes the platform API's cache (then loads the flags' saved state from it), instrumentation and
    // logger, each only when the platform API has one; a missing capability keeps the current one.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    // The manager's state, for the deliverable's own tools (toggle screen, gate downloader).
    virtual std::vector<FeatureFlag> flags() const;
    virtual void setFlags(std::vector<FeatureFlag> flags);
    virtual std::vector<std::string> scopes() const;
    virtual void setScopes(std::vector<std::string> scopes);
    virtual std::shared_ptr<tessaline::Cache> cache() const;
    virtual void setCache(std::shared_ptr<tessaline::Cache> cache);
    virtual std::shared_ptr<tessaline::Instrumentation> instrumentation() const;
    virtual void setInstrumentation(std::shared_ptr<tessaline::Instrumentation> instrumentation);
    virtual std::shared_ptr<tessaline::Logger> logger() const;
    virtual void setLogger(std::shared_ptr<tessaline::Logger> logger);

    // Reads the flags document at `flagPath`, keeps the flags of `scopes` in document order, restores
    // their saved state from `cache` and saves them.
    // If the file cannot be read, throws platform::foundation::GenericError and changes nothing. Else the
    // scopes, cache and instrumentation are replaced first; if the document does not decode, throws
    // FeatureFlagDecodingError and the flags stay as they were.
    virtual void configureFlags(const std::string& flagPath, std::vector<std::string> scopes,
                                std::shared_ptr<tessaline::Cache> cache,
                                std::shared_ptr<tessaline::Instrumentation> instrumentation);

    // Feeds the source document `json` to every data source called `name`, logs a toggle event (source
    // `name`) for each flag whose effective value changed, then saves.
    virtual void updateDataSource(const std::string& name, const platform::foundation::JSON& json);

    // "Scopes: [\"DevMode\", \"Release\"]\n" followed by one "<name> = true|false\n" line per flag.
    virtual std::string description() const;

    // Names of the flags whose effective value is true, in list order.
    virtual std::vector<std::string> allEnabledFlags() const;

    // Logs the "ToggleFeatureFlag" event for `flag` (its value after the change) from `source`; dropped
    // without an instrumentation.
    virtual void logToggleEvent(const FeatureFlag& flag, const std::string& source);

    // Forgets every flag; the cache keeps its entries.
    virtual void removeAllFlags();

    // The effective value of the first flag named `key`; false when there is none. Never fails.
    virtual bool value(const std::string& key) const;

    // Sets (or, with nothing, removes) the developer override of every flag named `key`, logging one
    // toggle event (source "DeveloperOverride") per flag, then saves every flag.
    virtual void setDeveloperOverride(std::optional<bool> value, const std::string& key);

    // Hands every flag over to the cache. Encoding failures and refused writes are logged as warnings, the
    // latter when the cache answers them.
    virtual void save();
    // Restores every flag's developer override and data-source values from its cache entry, if any.
    virtual void load();

    // Whether `cache` holds an entry for at least one flag (any scope) of the document at `jsonFile`;
    // false without a cache or for a document that cannot be read or decoded.
    static bool isCacheAvailable(const std::shared_ptr<tessaline::Cache>& cache, const std::string& jsonFile);

private:
    struct Snapshot {
        std::vector<FeatureFlag> flags;
        std::shared_ptr<tessaline::Cache> cache;
        std::shared_ptr<tessaline::Instrumentation> instrumentation;
        std::shared_ptr<tessaline::Logger> logger;
    };
    Snapshot snapshot() const;
    void replaceFlags(std::vector<FeatureFlag> flags);

    // Held for the whole of every operation that changes the manager, so changes never interleave;
    // recursive because such operations run save() and load().
    mutable std::recursive_mutex changeMutex_;
    // Guards the fields below; readers share it, changes hold it only to swap a field.
    mutable std::shared_mutex stateMutex_;
    std::vector<FeatureFlag> flags_;
    std::vector<std::string> scopes_;
    std::shared_ptr<tessaline::Cache> cache_;
    std::shared_ptr<tessaline::Instrumentation> instrumentation_;
    std::shared_ptr<tessaline::Logger> logger_;
};

}  // namespace venhallow
