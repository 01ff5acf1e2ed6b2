// Doubles of what a start-up makes of other deliverables: a service manager without a worker and a
// runtime plugin without behaviour.
#pragma once

#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Tessaline/Plugin.h"

#include <memory>

namespace tarvelle::testing {

// A service manager without a worker: it hands out nothing.
class IdleServiceManager : public gallowin::GallowinManaging {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override { callback(nullptr, nullptr); }
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override { callback(nullptr, nullptr); }
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override { callback(nullptr, nullptr); }
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override { callback(nullptr, nullptr); }
    std::shared_ptr<gallowin::VSDKBootstrapper> bootstrapper() const override { return nullptr; }

    std::shared_ptr<tessaline::PlatformAPI> api;
};

class RuntimePlugin : public tessaline::Plugin {};

}  // namespace tarvelle::testing
