// The observability framework's provider for this application: it reports the application
// ("velmoramobileruntime/app", experience "OfflineApp"), its version from the main bundle, the device
// and the connection, hands out the SDK's encrypted key-value stores for the framework's state, and passes
// uploads to its delegate (held weakly).
//
// Every value is computed afresh on each call.
//
// Thread safety: every operation may be called from any thread; the payload and delegate are guarded.
#pragma once

#include "Outside/Observability/InstrumentationProvider.h"
#include "Skelmira/Export.h"
#include "Skelmira/InstrumentationNetworkDelegate.h"

#include <memory>
#include <mutex>
#include <optional>

namespace skelmira {

class SKELMIRA_EXPORT InstrumentationApp : public outside::observability::InstrumentationProvider {
public:
    // A request could not be sent because the provider has no delegate (any more).
    class NoDelegateError : public platform::foundation::Error {
    public:
        std::string description() const override { return "The instrumentation provider has no network delegate"; }
    };
    // The SDK gave no store for the id.
    class StoreUnavailableError : public platform::foundation::Error {
    public:
        std::string description() const override { return "No observability store is available for this id"; }
    };

    // No payload, no delegate.
    explicit InstrumentationApp(platform::foundation::URL baseURL);
    InstrumentationApp(const InstrumentationApp&) = delete;
    InstrumentationApp& operator=(const InstrumentationApp&) = delete;

    platform::foundation::URL baseURL() const override { return baseURL_; }
    std::string appName() const override { return "velmoramobileruntime/app"; }
    // "<CFBundleShortVersionString>(<CFBundleVersion>)" of the main bundle; a missing or non-text value
    // contributes nothing, so a bundle without both gives "()".
    std::string appVersion() const override;
    std::optional<outside::observability::AppPayload> appPayload() const override;
    virtual void setAppPayload(std::optional<outside::observability::AppPayload> payload);
    // The SDK's hardware platform identifier; the device's model name when that is absent or empty.
    std::string deviceModel() const override;
    std::string appExperience() const override { return "OfflineApp"; }
    // The SDK's encrypted key-value store named `id`. Throws StoreUnavailableError when there is none.
    std::shared_ptr<outside::observability::ObservabilityStore> store(const std::string& id) override;
    // Hands the request, context and completion to the delegate unchanged. Without a delegate nothing is
    // sent and the completion is called at once with NoDelegateError.
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     SendCompletion completion) override;
    // Reachability status 1 gives wifi (index 1), 2 gives cellular (index 0), anything else none (index 2).
    outside::observability::ConnectionType connectionType() const override;

    virtual std::shared_ptr<InstrumentationNetworkDelegate> delegate() const;
    virtual void setDelegate(std::weak_ptr<InstrumentationNetworkDelegate> delegate);

private:
    const platform::foundation::URL baseURL_;
    mutable std::mutex mutex_;
    std::optional<outside::observability::AppPayload> appPayload_;
    std::weak_ptr<InstrumentationNetworkDelegate> delegate_;
};

}  // namespace skelmira
