/*
 * Answers the observability framework's questions about the application and forwards its uploads.
 * Version, device model and connection are read from the bundle and the SDK at call time, whereas
 * the payload and the delegate are set from outside and share one mutex. An upload needs a
 * delegate that is still alive; otherwise its completion receives the error.
 */
#include "Skelmira/InstrumentationApp.h"

#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Skelmira/KeyValueObservabilityStore.h"

namespace skelmira {

using outside::observability::ConnectionType;

namespace {

std::string infoText(const platform::foundation::Bundle& bundle, std::string_view key) {
    auto value = bundle.objectForInfoDictionaryKey(key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

InstrumentationApp::InstrumentationApp(platform::foundation::URL baseURL) : baseURL_(std::move(baseURL)) {}

std::string InstrumentationApp::appVersion() const {
    auto bundle = platform::foundation::Bundle::main();
    // Version "2.1" with build "45" gives "2.1(45)".
    return infoText(*bundle, "CFBundleShortVersionString") + "(" + infoText(*bundle, "CFBundleVersion") + ")";
}

std::optional<outside::observability::AppPayload> InstrumentationApp::appPayload() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so a later setAppPayload does not change what the
    // caller got.
    return appPayload_;
}

void InstrumentationApp::setAppPayload(std::optional<outside::observability::AppPayload> payload) {
    std::lock_guard lock(mutex_);
    appPayload_ = std::move(payload);
}

std::string InstrumentationApp::deviceModel() const {
    auto platform = outside::quorvanesdk::QVDeviceInfo::platform();
    if (platform && !platform->empty()) return *platform;
    return outside::quorvanesdk::QVDeviceInfo::model();
}

std::shared_ptr<outside::observability::ObservabilityStore> InstrumentationApp::store(const std::string& id) {
    auto store = outside::quorvanesdk::KeyValueEncryptedFileStore::shared(id);
    // Tested before wrapping, because the wrapper's constructor would reject null with
    // std::invalid_argument instead of this class's own error.
    if (!store) throw StoreUnavailableError();
    return std::make_shared<KeyValueObservabilityStore>(std::move(store));
}

void InstrumentationApp::sendRequest(const platform::foundation::URLRequest& request,
                                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                                     SendCompletion completion) {
    // The strong reference keeps the delegate alive for the whole call, even if its owner lets go
    // meanwhile. The mutex is already released here, so the delegate may call back into this
    // object without a deadlock.
    auto target = delegate();
    if (!target) {
        // Runs on the calling thread, before sendRequest returns.
        completion(std::nullopt, std::nullopt, platform::foundation::makeError(NoDelegateError()));
        return;
    }
    target->sendRequest(request, std::move(context), std::move(completion));
}

ConnectionType InstrumentationApp::connectionType() const {
    auto reachability = outside::quorvanesdk::QVSDKReachability::reachabilityForInternetConnection();
    if (!reachability) return ConnectionType::none;
    switch (static_cast<int>(reachability->currentReachabilityStatus())) {
        case 1: return ConnectionType::wifi;
        case 2: return ConnectionType::cellular;
        default: return ConnectionType::none;
    }
}

std::shared_ptr<InstrumentationNetworkDelegate> InstrumentationApp::delegate() const {
    std::lock_guard lock(mutex_);
    // Gives null both when no delegate was set and when it has been destroyed.
    return delegate_.lock();
}

void InstrumentationApp::setDelegate(std::weak_ptr<InstrumentationNetworkDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

}  // namespace skelmira
