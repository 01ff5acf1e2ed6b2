/*
 * Describes the host application to the instrumentation library, opens encrypted key-value stores
 * for it and passes its requests on to a network delegate. The delegate is held weakly and can be
 * replaced, so sendRequest and setDelegate share mutex_. A store that cannot be had is reported by
 * an exception, a missing delegate through the completion.
 */
#include "Tarvelle/Sources/TestHarnessInstrumentationApp.h"

#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Skelmira/KeyValueObservabilityStore.h"

namespace tarvelle {

namespace o11y = outside::observability;
namespace sdk = outside::quorvanesdk;

namespace {

// A missing entry and one that is not a string both give nothing, which leaves the fallback to the
// caller.
std::optional<std::string> infoText(std::string_view key) {
    const auto value = platform::foundation::Bundle::main()->objectForInfoDictionaryKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

}  // namespace

TestHarnessInstrumentationApp::TestHarnessInstrumentationApp(
    platform::foundation::URL baseURL, std::weak_ptr<skelmira::InstrumentationNetworkDelegate> delegate)
    : baseURL_(std::move(baseURL)), delegate_(std::move(delegate)) {}

std::string TestHarnessInstrumentationApp::appName() const {
    return infoText("CFBundleDisplayName").value_or(kDefaultAppName);
}

std::string TestHarnessInstrumentationApp::appVersion() const {
    // "2.1" and "45" give "2.1(45)"; with both entries missing the result is "()".
    return infoText("CFBundleShortVersionString").value_or("") + "(" + infoText("CFBundleVersion").value_or("") + ")";
}

std::string TestHarnessInstrumentationApp::deviceModel() const {
    if (auto platform = sdk::QVDeviceInfo::platform()) return *platform;
    return sdk::QVDeviceInfo::model();
}

std::shared_ptr<o11y::ObservabilityStore> TestHarnessInstrumentationApp::store(const std::string& id) {
    auto store = sdk::KeyValueEncryptedFileStore::shared(id);
    // Thrown here so that the wrapper is not built around a null store.
    if (!store) throw StoreUnavailableError();
    return std::make_shared<skelmira::KeyValueObservabilityStore>(std::move(store));
}

void TestHarnessInstrumentationApp::sendRequest(const platform::foundation::URLRequest& request,
                                                std::shared_ptr<const o11y::InstrumentationContext> context,
                                                SendCompletion completion) {
    std::shared_ptr<skelmira::InstrumentationNetworkDelegate> delegate;
    {
        // The lock covers only the step from weak to strong pointer. The strong one keeps the
        // delegate alive through the send, which runs unlocked so that it may itself call
        // setDelegate.
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (!delegate) {
        // Runs on the caller's thread before sendRequest returns.
        completion(std::nullopt, std::nullopt, platform::foundation::makeError(TransportGoneError()));
        return;
    }
    delegate->sendRequest(request, std::move(context), std::move(completion));
}

o11y::ConnectionType TestHarnessInstrumentationApp::connectionType() const {
    const auto reachability = sdk::QVSDKReachability::reachabilityForInternetConnection();
    if (!reachability) return o11y::ConnectionType::none;
    switch (reachability->currentReachabilityStatus()) {
        case sdk::QVSDKNetworkStatus::reachableViaWiFi: return o11y::ConnectionType::wifi;
        case sdk::QVSDKNetworkStatus::reachableViaWWAN: return o11y::ConnectionType::cellular;
        // A status other than the two above counts as no connection.
        default: return o11y::ConnectionType::none;
    }
}

// A send that has already taken its strong pointer still goes to the former delegate; later ones
// use the new.
void TestHarnessInstrumentationApp::setDelegate(std::weak_ptr<skelmira::InstrumentationNetworkDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

}  // namespace tarvelle
