/*
 * Answers script calls for modules, module URLs and mappings by passing them to the module manager
 * and turning its results into callback calls. Each lambda registered in bind holds the plugin and
 * calls the public method of the same name. The forms without options forward to those with
 * options, which lock the weak manager pointer, answer with kManagerUnavailable when that fails,
 * and otherwise hand over a completion that logs and answers. Module and URL requests also stop
 * their activity before they answer. URL and mapping requests read the locale under the mutex when
 * they start.
 */
#include "Corvessa/Module/ModuleManagementPlugin.h"

#include "Corvessa/Common/Logger.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleInvalidation.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleLoad.pb.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

using outside::cumulex::Callback;
using outside::observability::Activity;
using platform::foundation::Result;

namespace {

void logModuleInfo(const std::string& message) {
    Logger::info(message, Logger::Subsystem::module, Logger::Category::js);
}

void logModuleError(const std::string& message) {
    Logger::error(message, Logger::Subsystem::module, Logger::Category::js);
}

// The closing record of a successful "ModuleLoad" or "ModuleURLLoad" activity; failures end
// through stopWithError instead.
outside::observability::Qv_Corvessa_ModuleLoad moduleLoadMessage(bool fromCache, const std::string& specifier) {
    outside::observability::Qv_Corvessa_ModuleLoad message;
    message.set_from_cache(fromCache);
    message.set_specifier(specifier);
    return message;
}

// Accepts the null activity that startActivity returns when nothing is recorded. The error is
// recorded first, while the activity is still open.
void stopWithError(const std::shared_ptr<Activity>& activity, const platform::foundation::Error& error) {
    if (!activity) return;
    activity->recordError(error);
    activity->stop();
}

// Adapts a bridge callback to the std::function type the public methods take. The callback is
// moved into the closure, so it can still be called when the answer comes after the script call
// has returned.
template <class T>
ModuleManagementPlugin::TextCallback textCallback(Callback<T> callback) {
    return [callback = std::move(callback)](const std::string& text) { callback(text); };
}

}  // namespace

// A null session leaves instrumentation_ null, and the methods test for that before they record.
// Both members set here are const, so they are read without the mutex, which guards locale_ alone.
ModuleManagementPlugin::ModuleManagementPlugin(
    std::weak_ptr<ModuleManager> moduleManager,
    const std::shared_ptr<outside::observability::InstrumentedSession>& session)
    : moduleManager_(std::move(moduleManager)),
      instrumentation_(session ? session->instrumentation("ModuleManagementPlugin") : nullptr) {}

void ModuleManagementPlugin::setLocale(std::optional<Locale> locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
}

// Returns a copy taken under the lock, so the caller's value does not change when setLocale runs
// later. The mutex is not recursive: this must not be called while holding it.
std::optional<Locale> ModuleManagementPlugin::locale() const {
    std::lock_guard lock(mutex_);
    return locale_;
}

std::string ModuleManagementPlugin::pluginNamespace() const { return "ModuleManagementPlugin"; }

void ModuleManagementPlugin::bind(outside::cumulex::Binder& binder) {
    using Options = std::optional<ModuleManagementOptions>;
    using Text = Callback<std::string>;
    // Throws std::bad_weak_ptr when no shared_ptr owns the plugin, so bind cannot run from the
    // constructor. Each lambda copies self and thereby keeps the plugin alive for as long as the
    // lambda exists.
    auto self = shared_from_this();
    binder.bind("getModule", [self](std::string url, Text onSuccess, Text onError) {
        self->getModule(url, textCallback(onSuccess), textCallback(onError));
    });
    binder.bind("getModuleURL", [self](std::string specifier, Text onSuccess, Text onError) {
        self->getModuleURL(specifier, textCallback(onSuccess), textCallback(onError));
    });
    binder.bind("getModuleWithOptions", [self](std::string url, Options options, Text onSuccess, Text onError) {
        self->getModuleWithOptions(url, options, textCallback(onSuccess), textCallback(onError));
    });
    binder.bind("getModuleURLWithOptions",
                [self](std::string specifier, Options options, Text onSuccess, Text onError) {
                    self->getModuleURLWithOptions(specifier, options, textCallback(onSuccess), textCallback(onError));
                });
    // The mapping reaches script as a record rather than as text, so only the error callback goes
    // through textCallback.
    binder.bind("getMappings", [self](std::string specifier, KnownModules knownModules, Options options,
                                      Callback<ModuleMapping> onSuccess, Text onError) {
        self->getMappings(
            specifier, knownModules, options, [onSuccess](const ModuleMapping& mapping) { onSuccess(mapping); },
            textCallback(onError));
    });
    binder.bind("invalidateModule",
                [self](std::string name, Options options) { self->invalidateModule(name, options); });
}

void ModuleManagementPlugin::getModule(const std::string& url, TextCallback onSuccess, TextCallback onError) {
    getModuleWithOptions(url, std::nullopt, std::move(onSuccess), std::move(onError));
}

void ModuleManagementPlugin::getModuleURL(const std::string& specifier, TextCallback onSuccess, TextCallback onError) {
    getModuleURLWithOptions(specifier, std::nullopt, std::move(onSuccess), std::move(onError));
}

void ModuleManagementPlugin::getModuleWithOptions(const std::string& url,
                                                  const std::optional<ModuleManagementOptions>& options,
                                                  TextCallback onSuccess, TextCallback onError) {
    // The shared pointer keeps the manager alive until this call returns. It is taken before the
    // activity starts, so a manager that is gone leaves no activity open.
    auto manager = moduleManager_.lock();
    if (!manager) {
        onError(kManagerUnavailable);
        return;
    }
    auto activity = startActivity("ModuleLoad", callContext(options));
    // Capturing by reference is valid only because ModuleManager::getModule completes before it
    // returns: the activity and the callbacks live in this call's frame. If that lookup became
    // asynchronous, the closure would have to own its captures, as in getModuleURLWithOptions.
    manager->getModule(url, [&](Result<std::pair<ModuleDefinition, bool>> result) {
        if (result.isFailure()) {
            stopWithError(activity, *result.error());
            logModuleError("getModule failed for " + url + "! " + result.error()->description());
            onError(result.error()->description());
            return;
        }
        const auto& [definition, fromCache] = result.value();
        logModuleInfo("Module returned. " + definition.specifier + (fromCache ? " (cache)" : ""));
        // The status is fixed at 200, so the code "x" becomes an object with status 200 and data
        // "x"; failures go to onError as plain text instead. Encoding happens before the activity
        // stops, so its time counts towards the load.
        const auto json =
            platform::foundation::toJSONString(platform::foundation::JSON(ModuleResult{200, definition.code}));
        if (activity) activity->stop(moduleLoadMessage(fromCache, definition.specifier));
        onSuccess(json);
    });
}

void ModuleManagementPlugin::getModuleURLWithOptions(const std::string& specifier,
                                                     const std::optional<ModuleManagementOptions>& options,
                                                     TextCallback onSuccess, TextCallback onError) {
    auto manager = moduleManager_.lock();
    if (!manager) {
        onError(kManagerUnavailable);
        return;
    }
    // The same context goes to the activity and to the manager; it is null when the options carry
    // none.
    auto context = callContext(options);
    auto activity = startActivity("ModuleURLLoad", context);
    // The answer may come on another thread after this method has returned, so the closure owns
    // the specifier, the activity and the callbacks. It does not capture this and needs nothing
    // from the plugin by then.
    manager->getModuleURL(
        specifier, locale(), context,
        [specifier, activity, onSuccess = std::move(onSuccess),
         onError = std::move(onError)](Result<std::pair<std::string, bool>> result) {
            if (result.isFailure()) {
                stopWithError(activity, *result.error());
                logModuleError("getModuleURL failed for " + specifier + "! " + result.error()->description());
                onError(result.error()->description());
                return;
            }
            const auto& [url, fromCache] = result.value();
            logModuleInfo("Module URL returned. " + specifier + (fromCache ? " (cache)" : ""));
            // The requested specifier is recorded because the result holds only the URL and the
            // cache flag.
            if (activity) activity->stop(moduleLoadMessage(fromCache, specifier));
            onSuccess(url);
        });
}

void ModuleManagementPlugin::getMappings(const std::string& specifier, const KnownModules& knownModules,
                                         const std::optional<ModuleManagementOptions>& options,
                                         MappingCallback onSuccess, TextCallback onError) {
    auto manager = moduleManager_.lock();
    if (!manager) {
        onError(kManagerUnavailable);
        return;
    }
    logModuleInfo("getMappings for " + specifier + " with " + std::to_string(knownModules.knownModules.size()) +
                  " known modules");
    // No activity is started for mappings; the options' context is only passed on to the manager.
    // As the locale is read here, a later setLocale does not affect this request.
    manager->getMappings(
        specifier, knownModules.knownModules, locale(), callContext(options),
        [specifier, onSuccess = std::move(onSuccess), onError = std::move(onError)](Result<ModuleMapping> result) {
            if (result.isFailure()) {
                logModuleError("getMappings for " + specifier + " failed: " + result.error()->description());
                onError(result.error()->description());
                return;
            }
            logModuleInfo("getMappings for " + specifier + " returned " +
                          std::to_string(result.value().importMap.size()) + " new mappings");
            onSuccess(result.value());
        });
}

void ModuleManagementPlugin::invalidateModule(const std::string& name,
                                              const std::optional<ModuleManagementOptions>& options) {
    // There is no callback to report to, so without a manager the call ends silently and before
    // the event is recorded. With a manager, the host is told whether or not there is
    // instrumentation.
    auto manager = moduleManager_.lock();
    if (!manager) return;
    if (instrumentation_) {
        outside::observability::Qv_Corvessa_ModuleInvalidation event;
        event.set_name(name);
        instrumentation_->recordEvent(event, {callContext(options)});
    }
    manager->hostApp()->invalidateModule(name);
}

// Returns null when the plugin was made without a session, so callers must test the result before
// stopping it. A null context is passed on unchanged.
std::shared_ptr<Activity> ModuleManagementPlugin::startActivity(
    const std::string& name,
    const std::shared_ptr<const outside::observability::InstrumentationContext>& context) const {
    return instrumentation_ ? instrumentation_->startActivity(name, {context}) : nullptr;
}

}  // namespace corvessa
