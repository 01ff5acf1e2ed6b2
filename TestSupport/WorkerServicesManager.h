// The runtime service manager as tests and benchmarks need it: hands out the given data service and draft
// manager (either may be empty) at once, and no prefetch service or draft queue.
//
// Thread safety: immutable after construction; any thread.
#pragma once

#include "Gallowin/Domain/Service/GallowinRequesting.h"

#include <memory>
#include <utility>

namespace testsupport {

class WorkerServicesManager : public gallowin::GallowinRequesting {
public:
    explicit WorkerServicesManager(std::shared_ptr<dastrel::DataServiceProtocol> dataService,
                                   std::shared_ptr<dastrel::DraftManagerProtocol> draftManager = nullptr)
        : dataService_(std::move(dataService)), draftManager_(std::move(draftManager)) {}

    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override { callback(nullptr, nullptr); }
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override {
        callback(dataService_, nullptr);
    }
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override { callback(nullptr, nullptr); }
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override {
        callback(draftManager_, nullptr);
    }

private:
    const std::shared_ptr<dastrel::DataServiceProtocol> dataService_;
    const std::shared_ptr<dastrel::DraftManagerProtocol> draftManager_;
};

}  // namespace testsupport
