// Describes the host application to the observability framework and carries its uploads: the provider
// the host registers with the user's observability session.
//
// Answers, read at each request: the stored instance URL; the main bundle's "CFBundleDisplayName" (else
// "VWC Offline Test Harness"); short version and build as "2.1(7)"; no payload; the SDK's platform
// identifier (else the device model); "TestHarness"; the SDK's encrypted key-value store per id; and the
// connection from the SDK's reachability (wifi 1 -> raw 1, cellular 2 -> raw 0, anything else -> raw 2).
//
// Uploads go through the transport delegate, held weakly (the composition root owns it). When it is gone,
// an upload completes at once with TransportGoneError, so the framework never waits for an answer that
// cannot come.
//
// Thread safety: any thread.
#pragma once

#include "Outside/Observability/InstrumentationProvider.h"
#include "Platform/Foundation/Error.h"
#include "Skelmira/InstrumentationNetworkDelegate.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <mutex>

namespace tarvelle {

class TARVELLE_EXPORT TestHarnessInstrumentationApp : public outside::observability::InstrumentationProvider {
public:
    static constexpr const char* kDefaultAppName = "VWC Offline Test Harness";
    static constexpr const char* kAppExperience = "TestHarness";

    class TransportGoneError : public platform::foundation::Error {
    public:
        std::string description() const override { return "The upload transport is gone"; }
    };
    class StoreUnavailableError : public platform::foundation::Error {
    public:
        std::string description() const override { return "No observability store is available for this id"; }
    };

    TestHarnessInstrumentationApp(platform::foundation::URL baseURL,
                                  std::weak_ptr<skelmira::InstrumentationNetworkDelegate> delegate);
    TestHarnessInstrumentationApp(const TestHarnessInstrumentationApp&) = delete;
    TestHarnessInstrumentationApp& operator=(const TestHarnessInstrumentationApp&) = delete;

    platform::foundation::URL baseURL() const override { return baseURL_; }
    std::string appName() const override;
    std::string appVersion() const override;
    std::optional<outside::observability::AppPayload> appPayload() const override { return std::nullopt; }
    std::string deviceModel() const override;
    std::string appExperience() const override { return kAppExperience; }
    // Throws StoreUnavailableError when the SDK gives no store for `id`.
    std::shared_ptr<outside::observability::ObservabilityStore> store(const std::string& id) override;
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     SendCompletion completion) override;
    outside::observability::ConnectionType connectionType() const override;

    void setDelegate(std::weak_ptr<skelmira::InstrumentationNetworkDelegate> delegate);

private:
    const platform::foundation::URL baseURL_;
    mutable std::mutex mutex_;
    std::weak_ptr<skelmira::InstrumentationNetworkDelegate> delegate_;
};

}  // namespace tarvelle
