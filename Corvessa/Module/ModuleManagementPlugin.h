// The bridge plugin "ModuleManagementPlugin" through which the web application's module loader, in the
// web view and in each worker, gets its modules: every answer comes from the module manager, and
// invalidations go to the manager's host. The plugin keeps no cache of its own.
//
// Methods seen by script (an options argument may be null or missing):
//   getModule(url, onJSON, onError)                     the JSON text {"status": 200, "data": <code>} of the
//   getModuleWithOptions(url, options, onJSON, onError)   production store's module at `url` (never a download)
//   getModuleURL(specifier, onURL, onError)             the module's absolute URL, plain text, loading the
//   getModuleURLWithOptions(specifier, options, ...)      specifier first when it is not cached
//   getMappings(specifier, {knownModules}, options, onMapping, onError)   the mappings not yet known
//   invalidateModule(name, options)                     records the event, then tells the host; no answer
// Each call with callbacks gets exactly one answer: the value, or the error's message as plain text
// ("Module URL is invalid!", ...), or "Module manager is unavailable." once the manager is gone. The
// URL and mapping requests carry the plugin's locale. Progress and failures are logged (module, js),
// module and URL requests recorded as "ModuleLoad" and "ModuleURLLoad" activities under the options'
// context.
//
// Thread safety: the locale may be set and read from any thread (guarded). Methods run on the thread
// the bridge calls them on; "getModuleURL" and "getMappings" may answer later on the module manager's
// queue. The plugin holds its manager weakly and is kept by the bridge it is bound to.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleManagementRecords.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Module/ModuleMapping.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Observability/Instrumentation.h"
#include "Outside/Observability/InstrumentedSession.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT ModuleManagementPlugin : public outside::cumulex::Plugin,
                                               public std::enable_shared_from_this<ModuleManagementPlugin> {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using MappingCallback = std::function<void(const ModuleMapping&)>;

    static constexpr const char* kManagerUnavailable = "Module manager is unavailable.";

    // `session` may be null (nothing is recorded).
    ModuleManagementPlugin(std::weak_ptr<ModuleManager> moduleManager,
                           const std::shared_ptr<outside::observability::InstrumentedSession>& session);
    ModuleManagementPlugin(const ModuleManagementPlugin&) = delete;
    ModuleManagementPlugin& operator=(const ModuleManagementPlugin&) = delete;

    // The locale of URL and mapping requests; none at creation. The boot manager sets it on the web
    // view's plugin for an alternate locale and clears it for the default one.
    void setLocale(std::optional<Locale> locale);
    std::optional<Locale> locale() const;

    // "ModuleManagementPlugin".
    std::string pluginNamespace() const override;
    // REQUIRES: the plugin is owned by a shared_ptr (the bound methods keep it).
    void bind(outside::cumulex::Binder& binder) override;

    void getModule(const std::string& url, TextCallback onSuccess, TextCallback onError);
    void getModuleWithOptions(const std::string& url, const std::optional<ModuleManagementOptions>& options,
                              TextCallback onSuccess, TextCallback onError);
    void getModuleURL(const std::string& specifier, TextCallback onSuccess, TextCallback onError);
    void getModuleURLWithOptions(const std::string& specifier, const std::optional<ModuleManagementOptions>& options,
                                 TextCallback onSuccess, TextCallback onError);
    void getMappings(const std::string& specifier, const KnownModules& knownModules,
                     const std::optional<ModuleManagementOptions>& options, MappingCallback onSuccess,
                     TextCallback onError);
    void invalidateModule(const std::string& name, const std::optional<ModuleManagementOptions>& options);

private:
    std::shared_ptr<outside::observability::Activity> startActivity(
        const std::string& name,
        const std::shared_ptr<const outside::observability::InstrumentationContext>& context) const;

    const std::weak_ptr<ModuleManager> moduleManager_;
    const std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    mutable std::mutex mutex_;
    std::optional<Locale> locale_;
};

}  // namespace corvessa
