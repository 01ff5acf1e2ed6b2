// The developer drafts list ("testharness/draftsList" with "testharness/draftItemRow" rows) over a queue of
// 1,000 drafts, beside getQueue of the same queue alone, alternating in one run:
// - appearance: from the screen's first render (its draft model made then, as the provider makes it) until
//   the list shows all 1,000 rows with the driver settled;
// - getQueue: the draft manager's answer for the same queue, which, like the worker's, is decoded from the
//   queue's JSON text.
// Counters: the medians (ms) and their ratio (goal: at most 3).
#include "Bench/BenchTiming.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerUnsubscribe.h"
#include "Kestrimo/UVM/UVMComponents.h"
#include "Kestrimo/UVM/UVMRegions.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlViewProvider.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftsListView.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Tessaline/PlatformAPI.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <thread>

namespace {

namespace d = platform::declarative;
using Clock = std::chrono::steady_clock;
using platform::foundation::JSON;

constexpr int kDrafts = 1000;
constexpr int kRuns = 9;

// A draft manager whose queue is the JSON text of 1,000 queued edits; getQueue decodes it at once.
class JsonQueueDraftManager : public dastrel::DraftManagerProtocol {
public:
    JsonQueueDraftManager() {
        dastrel::DraftManagerState state{dastrel::DraftQueueState::stopped, {}};
        for (int index = 0; index < kDrafts; ++index) {
            dastrel::DraftQueueItem item;
            item.id = "draft-" + std::to_string(index);
            item.targetId = "001" + std::to_string(100000 + index);
            item.operationType = dastrel::DraftActionOperationType::update;
            item.timestamp = 1700000000000 + index;
            item.metadata = std::map<std::string, std::string>{{"DASTREL_ACTION_METADATA_API_NAME", "Account"}};
            state.items.push_back(std::move(item));
        }
        queueText_ = JSON(state).dump();
    }

    void getQueue(dastrel::DraftStateCallback response) override {
        response(platform::foundation::Result<dastrel::DraftManagerState>::success(
            JSON::parse(queueText_).get<dastrel::DraftManagerState>()));
    }
    void removeItem(const std::string&, dastrel::DraftStateCallback) override {}
    void replaceItem(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void mergeAction(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void setMetadata(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> registerOnChangedListener(dastrel::DraftChangeListener) override {
        return std::make_shared<dastrel::DraftManagerUnsubscribe>([] {});
    }
    void startQueue() override {}
    void stopQueue() override {}
    void setExternalActionExecutor(dastrel::ExternalActionExecutor, dastrel::DraftVoidCallback) override {}
    void addExternalAction(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}

private:
    std::string queueText_;
};

kestrimo::UVMView listNode() {
    return kestrimo::UVMView(
        "testharness/draftsList", std::nullopt, {},
        kestrimo::UVMRegions(kestrimo::UVMComponents(
            std::nullopt, {kestrimo::UVMView("testharness/draftItemRow", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt))})));
}

class Bench {
public:
    Bench() {
        registry_->add(tessaline::ServiceIdentifier("GallowinManager", 1),
                       std::make_shared<testsupport::WorkerServicesManager>(nullptr, manager_));
        registry_->add(ravensel::ViewProviderService::serviceIdentifier(), views_);
        views_->registerProvider(std::make_shared<tarvelle::DraftControlViewProvider>());
    }
    ~Bench() { registry_->removeAll(); }

    double appearance() {
        platform::ui::testing::ApplicationScope scope;
        const auto start = Clock::now();
        d::Host host(d::component<tarvelle::DraftsListView>(listNode(), api_, tarvelle::DraftModel::make(api_)));
        d::Driver driver(host, scope.clock());
        host.render();
        for (driver.settle(); !driver.findIfAny("row_draft-999"); driver.settle()) std::this_thread::yield();
        const auto seconds = bench::secondsSince(start);
        if (driver.findAll(d::ElementKind::navigationLink).size() != kDrafts) throw std::runtime_error("rows missing");
        tarvelle::AppLogger::logger()->clear();
        return seconds;
    }

    double getQueue() {
        const auto start = Clock::now();
        std::size_t count = 0;
        manager_->getQueue([&](platform::foundation::Result<dastrel::DraftManagerState> result) {
            count = result.value().items.size();
        });
        const auto seconds = bench::secondsSince(start);
        if (count != kDrafts) throw std::runtime_error("queue incomplete");
        return seconds;
    }

private:
    std::shared_ptr<JsonQueueDraftManager> manager_ = std::make_shared<JsonQueueDraftManager>();
    std::shared_ptr<testsupport::ServiceRegistry> registry_ = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views_ = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<tessaline::PlatformAPI> api_ = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005B", tessaline::Org("00DB", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, registry_);
};

void BM_DeveloperDraftsListAgainstGetQueue(benchmark::State& state) {
    Bench bench;
    bench.appearance();
    bench.getQueue();
    for (auto _ : state) {
        std::vector<double> appearance, getQueue;
        for (int run = 0; run < kRuns; ++run) {
            appearance.push_back(bench.appearance());
            getQueue.push_back(bench.getQueue());
        }
        const auto list = bench::median(appearance), queue = bench::median(getQueue);
        state.counters["appearance_ms"] = list * 1000;
        state.counters["get_queue_ms"] = queue * 1000;
        state.counters["appearance_to_get_queue"] = list / queue;
    }
}
BENCHMARK(BM_DeveloperDraftsListAgainstGetQueue)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
