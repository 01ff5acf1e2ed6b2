/*
 * Serves the runtime's calls to its host, partly from the SDK's store and logger and partly
 * through a delegate. Calls that need the delegate or the idle provider first take a strong
 * reference through the getter, which holds the mutex only while copying it. The object therefore
 * cannot vanish in the middle of a call, and it may call back into this one without a deadlock.
 */
#include "Gallowin/Domain/Runtime/GallowinApp.h"

#include "Gallowin/Domain/Runtime/EncryptedFileStoreKeyValueStore.h"
#include "Gallowin/Domain/Setup/VSDKLogger.h"
#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <algorithm>
#include <utility>

namespace gallowin {

using outside::quorvanesdk::QVLogLevel;

GallowinApp::GallowinApp(platform::foundation::URL baseURL) : baseURL_(std::move(baseURL)) {}

std::string GallowinApp::storeName(const std::string& storeID) {
    std::string name = appName;
    // Only the app name is rewritten: the id "a/b" gives "velmoramobileruntime_app_a/b".
    std::replace(name.begin(), name.end(), '/', '_');
    return name + "_" + storeID;
}

std::shared_ptr<GallowinAppDelegate> GallowinApp::delegate() const {
    std::lock_guard lock(mutex_);
    // Gives null both when no delegate was set and when it has since been destroyed, so callers
    // handle the two cases alike.
    return delegate_.lock();
}

void GallowinApp::setDelegate(const std::weak_ptr<GallowinAppDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

std::shared_ptr<VSDKOnIdleProvider> GallowinApp::onIdleProvider() const {
    std::lock_guard lock(mutex_);
    return onIdleProvider_.lock();
}

void GallowinApp::setOnIdleProvider(const std::weak_ptr<VSDKOnIdleProvider>& provider) {
    std::lock_guard lock(mutex_);
    onIdleProvider_ = provider;
}

std::vector<corvessa::WorkerPlugin> GallowinApp::workerPlugins() const {
    const auto current = delegate();
    return current ? current->workerEnvironmentPlugins() : std::vector<corvessa::WorkerPlugin>{};
}

void GallowinApp::invalidateModule(const std::string& name) {
    if (const auto current = delegate()) current->onModuleInvalidation(name);
}

std::shared_ptr<corvessa::KeyValueStore> GallowinApp::cache(const std::string& storeID) {
    const auto name = storeName(storeID);
    auto store = outside::quorvanesdk::KeyValueEncryptedFileStore::shared(name);
    // Stops here because the adapter built below requires a store and calls it without a null
    // check.
    if (!store) throw platform::foundation::GenericError("No encrypted file store named " + name);
    return std::make_shared<EncryptedFileStoreKeyValueStore>(std::move(store));
}

void GallowinApp::sendRequest(const platform::foundation::URLRequest& request,
                              std::shared_ptr<const outside::observability::InstrumentationContext> context,
                              SendCompletion completion) {
    if (const auto current = delegate()) {
        current->sendRequest(request, std::move(context), std::move(completion));
        // `completion` has been moved from by now, and going on would also schedule a second
        // answer.
        return;
    }
    // Completes asynchronously, so a caller is not called back from inside its own `sendRequest`,
    // for instance while it holds a lock.
    platform::dispatch::DispatchQueue::global()->async([completion = std::move(completion)] {
        completion(std::nullopt, std::nullopt,
                   platform::foundation::makeError(platform::foundation::GenericError("The runtime has no host delegate.")));
    });
}

void GallowinApp::logMessage(const std::string& message, corvessa::LogLevel) {
    VSDKLogger::log(message, QVLogLevel::info);
}

void GallowinApp::onIdle(double timestamp) {
    VSDKLogger::log("OnIdle called and Webview finished loading!", QVLogLevel::info);
    if (const auto provider = onIdleProvider()) provider->webviewOnIdle(timestamp);
}

}  // namespace gallowin
