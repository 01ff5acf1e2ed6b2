// Boots one worker's JavaScript context: HostEnvironment::bootstrap drives it once for
// HostEnvironment::worker(name), and each piece of the application is evaluated at once through the
// context's ScriptExecutable.
//
// Creation evaluates "globalThisPolyfill.js", which makes the runtime's configuration object
// `globalThis.VWR`; the walk then evaluates "baseUrl.js", "rootComponent.js" (when the worker has an
// entry in the manifest), every js resource under its source, and the module code under each specifier,
// the stubbed modules excepted. The base URL and the specifier are written as JSON string literals, so
// no value can end its string.
//
// Thread safety: runs wholly on the thread of the walk (a worker context's queue); not shared.
#pragma once

#include "Corvessa/Bootstrap/HostEnvironmentBootstrapper.h"
#include "Corvessa/Bootstrap/ScriptExecutable.h"
#include "Corvessa/Bootstrappers/BootstrapProviders.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleDefinition.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ScriptBootstrapper : public HostEnvironmentBootstrapper {
public:
    // Keeps `scriptExecutor` alive for its own lifetime and evaluates the preparation script. Throws
    // the executor's error when that script fails.
    // REQUIRES: scriptExecutor is set.
    ScriptBootstrapper(ResourceProvider resourceProvider, ModuleProvider moduleProvider,
                       std::shared_ptr<ScriptExecutable> scriptExecutor);
    ScriptBootstrapper(const ScriptBootstrapper&) = delete;
    ScriptBootstrapper& operator=(const ScriptBootstrapper&) = delete;

    // The specifiers that are never evaluated in a worker: "vwr/lockerDefine/v/0_0_1",
    // "@vwc/synthetic-shadow/v/0_0_1" and "vwc/v/0_0_1".
    static const std::set<std::string>& stubbedModules();

    // Evaluates `globalThis.VWR.baseUrl = <url as a JSON string>;` as "baseUrl.js".
    void applyBaseURL(const std::string& url) override;
    // Evaluates `globalThis.VWR.rootComponent = <specifier as a JSON string>;` as "rootComponent.js".
    void applyRootComponent(const std::string& specifier) override;
    // Evaluates a js resource's text under its source; a css resource only has to be cached. Throws
    // BootstrapError::resourceMissing(source) when the provider has no text.
    void applyResource(const ResourceMetadata& resource) override;
    // Unless the specifier was loaded already (then the provider is not asked), takes the provider's
    // definitions from the last to the first and notes each whose specifier is new and not stubbed.
    // Throws BootstrapError::moduleMissing(specifier) when the provider has none for a module that is not
    // stubbed: a worker booted without its modules would run nothing and never become ready.
    void loadModule(const ModuleReference& reference) override;
    // Evaluates the noted definitions' code in the order noted, each under its specifier; the first
    // failure is thrown and the rest are not evaluated.
    void applyModule() override;
    // Does nothing.
    void applyMetaTag(const MetaTag& tag) override;

private:
    ResourceProvider resourceProvider_;
    ModuleProvider moduleProvider_;
    std::shared_ptr<ScriptExecutable> scriptExecutor_;
    std::unordered_set<std::string> loadedModuleSpecifiers_;
    std::vector<ModuleDefinition> loadedModules_;
};

}  // namespace corvessa
