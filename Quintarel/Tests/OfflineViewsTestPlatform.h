// The offline views' test platform: a manual dispatch clock, a manual network path, a platform API with a
// recording navigation and logger, and a host for one view at a time with its driver. Tests run on the
// main queue's thread and settle the main queue as they go.
#pragma once

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Tests/MainQueueSettle.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Tessaline/PlatformAPI.h"

#include <gtest/gtest.h>

#include <memory>

namespace quintarel::testing {

class OfflineViewsTest : public ::testing::Test {
protected:
    OfflineViewsTest() {
        platform::net::setPathSource(path);
        platform::dispatch::setClock(clock);
    }
    ~OfflineViewsTest() override {
        driver.reset();
        host.reset();
        platform::dispatch::MainQueue::drain();
        platform::dispatch::resetClock();
        platform::net::resetPathSource();
    }

    // Shows `root` in a fresh host and renders it; without a viewport in `environment` every row of a list
    // is built.
    platform::declarative::Driver& show(platform::declarative::Element root,
                                        platform::declarative::Environment environment = {}) {
        driver.reset();
        host = std::make_unique<platform::declarative::Host>(std::move(root), std::move(environment));
        driver = std::make_unique<platform::declarative::Driver>(*host, clock);
        driver->settle();
        return *driver;
    }

    // A view model whose primer is already gone: it shows what a test publishes into it, and its
    // performSync() does nothing.
    std::shared_ptr<PrimerViewModel> detachedModel() {
        auto primer = QuintarelPrimer::make(std::make_shared<platform::foundation::ManualClock>());
        auto model = PrimerViewModel::make(primer);
        std::weak_ptr<QuintarelPrimer> gone = primer;
        primer.reset();
        EXPECT_TRUE(drainUntil([&] { return gone.expired(); }));
        platform::dispatch::MainQueue::drain();
        return model;
    }

    // Publishes a progress object of `objects` with `overall` into `model`.
    static void publishProgress(PrimerViewModel& model, PrimingProgressStatus::Objects objects, PrimingStatus overall) {
        auto progress = std::make_shared<PrimingProgressStatus>(std::move(objects));
        progress->overallStatus.set(std::move(overall));
        model.progressStatus.set(std::move(progress));
    }

    // Reports the device's connection through the path source and waits until `model` shows it.
    void setConnection(PrimerViewModel& model, QuintarelStatus status) {
        path->setPath(platform::net::NetworkPath{status == QuintarelStatus::online
                                                     ? platform::net::PathStatus::satisfied
                                                     : platform::net::PathStatus::unsatisfied});
        EXPECT_TRUE(drainUntil([&] { return model.connectivityStatus.get() == status; }));
    }

    static tessaline::User user() {
        return tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                               std::nullopt);
    }

    std::shared_ptr<platform::net::ManualPathSource> path = std::make_shared<platform::net::ManualPathSource>(
        platform::net::NetworkPath{platform::net::PathStatus::satisfied});
    platform::foundation::ManualClock clock;
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        user(), navigation, nullptr, nullptr, nullptr, nullptr, logger, registry);
    std::unique_ptr<platform::declarative::Host> host;
    std::unique_ptr<platform::declarative::Driver> driver;
};

}  // namespace quintarel::testing
