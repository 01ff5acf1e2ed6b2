// The drafts UI's test platform: a fake draft manager behind the runtime service manager, a registry with
// the real schema service, recording navigation, instrumentation and logger, a manual network path and
// a manual dispatch clock. Tests run on the main queue's thread and drain it as they go.
#pragma once

#include "Nolvaren/Tests/FakeDraftManager.h"

#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Tessaline/PlatformAPI.h"
#include "Venhallow/FeatureFlagManager.h"

#include <chrono>
#include <map>
#include <memory>

namespace nolvaren::testing {

// Flags a test sets by hand.
class SetFlags : public venhallow::FeatureFlagManager {
public:
    bool value(const std::string& key) const override {
        auto found = values.find(key);
        return found != values.end() && found->second;
    }
    std::map<std::string, bool> values;
};

struct NolvarenTestPlatform {
    NolvarenTestPlatform() {
        platform::net::setPathSource(path);
        platform::dispatch::setClock(clock);
        NolvarenLogger::setProvidedLogger(logger);
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
        registry->add({"GallowinManager", 1}, services);
    }
    ~NolvarenTestPlatform() {
        settle();
        registry->removeAll();
        NolvarenLogger::setProvidedLogger(nullptr);
        platform::dispatch::resetClock();
        platform::net::resetPathSource();
    }
    NolvarenTestPlatform(const NolvarenTestPlatform&) = delete;
    NolvarenTestPlatform& operator=(const NolvarenTestPlatform&) = delete;

    // Runs what the main queue holds, including what those blocks post.
    static void settle() { platform::dispatch::MainQueue::drain(); }
    // Drains the main queue until `done()` holds (work arriving from other threads).
    static void settleUntil(const std::function<bool()>& done, const std::string& what) {
        testsupport::drainMainUntil(done, std::chrono::seconds(20), what);
    }

    static tessaline::User user() {
        return tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                               std::nullopt);
    }

    std::shared_ptr<platform::net::ManualPathSource> path =
        std::make_shared<platform::net::ManualPathSource>(platform::net::NetworkPath{platform::net::PathStatus::satisfied});
    platform::foundation::ManualClock clock;
    std::shared_ptr<FakeDraftManager> drafts = std::make_shared<FakeDraftManager>();
    std::shared_ptr<testsupport::WorkerServicesManager> services =
        std::make_shared<testsupport::WorkerServicesManager>(nullptr, drafts);
    std::shared_ptr<SetFlags> flags = std::make_shared<SetFlags>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        user(), navigation, nullptr, nullptr, instrumentation, nullptr, logger, registry);
};

}  // namespace nolvaren::testing
