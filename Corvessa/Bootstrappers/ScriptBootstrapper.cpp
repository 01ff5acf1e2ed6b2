/*
 * Boots a worker by running scripts through the executor. Construction sets up globalThis.VWR,
 * which the base URL and root component steps then write to. Resources run as soon as they are
 * applied, whereas loadModule only collects definitions and applyModule runs them, so every module
 * must be loaded before that call.
 */
#include "Corvessa/Bootstrappers/ScriptBootstrapper.h"

#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

namespace {

std::string stringLiteral(const std::string& text) {
    // JSON quoting escapes quotes and backslashes, so the text cannot end the literal it is placed
    // in.
    return platform::foundation::toJSONString(platform::foundation::JSON(text));
}

}  // namespace

ScriptBootstrapper::ScriptBootstrapper(ResourceProvider resourceProvider, ModuleProvider moduleProvider,
                                       std::shared_ptr<ScriptExecutable> scriptExecutor)
    : resourceProvider_(std::move(resourceProvider)),
      moduleProvider_(std::move(moduleProvider)),
      scriptExecutor_(std::move(scriptExecutor)) {
    // Uses the member because the parameter has been moved from. The executor must not be null,
    // and an error it throws leaves the constructor.
    scriptExecutor_->execute("globalThis = globalThis || this;\nglobalThis.VWR = { disableInitDefer: true };",
                             "globalThisPolyfill.js");
}

const std::set<std::string>& ScriptBootstrapper::stubbedModules() {
    // Never destroyed: the worker boots on its own queue, which may still run while the process exits.
    static const auto* specifiers =
        new std::set<std::string>{"vwr/lockerDefine/v/0_0_1", "@vwc/synthetic-shadow/v/0_0_1", "vwc/v/0_0_1"};
    return *specifiers;
}

void ScriptBootstrapper::applyBaseURL(const std::string& url) {
    scriptExecutor_->execute("globalThis.VWR.baseUrl = " + stringLiteral(url) + ";", "baseUrl.js");
}

void ScriptBootstrapper::applyRootComponent(const std::string& specifier) {
    scriptExecutor_->execute("globalThis.VWR.rootComponent = " + stringLiteral(specifier) + ";", "rootComponent.js");
}

void ScriptBootstrapper::applyResource(const ResourceMetadata& resource) {
    auto text = resourceProvider_(resource);
    // Checked before the type, so a missing css text also throws although css is never run here.
    if (!text) throw BootstrapError::resourceMissing(resource.source);
    if (resource.type == ResourceMetadata::ResourceType::js) scriptExecutor_->execute(*text, resource.source);
}

void ScriptBootstrapper::loadModule(const ModuleReference& reference) {
    if (loadedModuleSpecifiers_.contains(reference.specifier)) return;
    auto definitions = moduleProvider_(reference);
    // A stubbed module may have no definitions; for others an empty answer is an error.
    if (definitions.empty() && !stubbedModules().contains(reference.specifier))
        throw BootstrapError::moduleMissing(reference.specifier);
    // Definitions a, b, c are queued as c, b, a, minus stubbed ones and those already queued by an
    // earlier reference.
    for (auto definition = definitions.rbegin(); definition != definitions.rend(); ++definition) {
        if (stubbedModules().contains(definition->specifier)) continue;
        if (loadedModuleSpecifiers_.insert(definition->specifier).second) loadedModules_.push_back(*definition);
    }
}

void ScriptBootstrapper::applyModule() {
    // The queue is not cleared, so a second call would run every module again.
    for (const auto& definition : loadedModules_) scriptExecutor_->execute(definition.code, definition.specifier);
}

void ScriptBootstrapper::applyMetaTag(const MetaTag&) {}

}  // namespace corvessa
