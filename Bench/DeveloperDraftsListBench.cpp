// The developer drafts list ("testharness/draftsList" with "testharness/draftItemRow" rows) over a queue of
// 1,000 drafts, beside getQueue of the same queue alone, alternating in one run. The queue is the real one:
// the fixture application's worker booted from the local platform server (PrimingStack), its draft manager
// over the encrypted store, the 1,000 drafts made by the worker's "updateRecord" while the queue is stopped.
// - appearance: from the screen's first render (its draft model made then, as the provider makes it), in a
//   host with a phone's viewport, until the list shows its first rows with the driver settled (the list
//   builds the rows of its window: `built_rows`);
// - floor: the least program that shows the same rows: the worker draft manager's getQueue for the same queue,
//   then a bare list of the drafts, each row its record id, operation and object type as plain texts,
//   rendered in a host with a phone's viewport, building the rows of its window (Bench/BareList.h).
// Counters: the medians (ms), their ratio (goal: at most 3), the floor's getQueue alone and the rows the
// screen built.
#include "Bench/BareList.h"
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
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
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Priming/PrimingStack.h"
#include "Tessaline/PlatformAPI.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

namespace d = platform::declarative;
using Clock = std::chrono::steady_clock;
using platform::foundation::JSON;
using DraftState = platform::foundation::Result<dastrel::DraftManagerState>;

constexpr int kDrafts = 1000;
constexpr int kRuns = 9;
constexpr auto kTimeout = std::chrono::seconds(300);

template <class T>
std::shared_ptr<T> requested(
    const std::function<void(gallowin::GallowinRequesting::Callback<T>)>& request, const std::string& what) {
    auto found = testsupport::awaitOnMain(testsupport::futureOf<std::shared_ptr<T>>([&](auto done) {
                                              request([done](std::shared_ptr<T> service, auto) { done(service); });
                                          }),
                                          kTimeout, what);
    if (!found) throw std::runtime_error(what + " not available");
    return found;
}

// The queue as the draft manager answers it, waited for off the main queue (its answers come on its own).
dastrel::DraftManagerState queueOf(dastrel::DraftManagerProtocol& manager) {
    std::promise<DraftState> answer;
    auto future = answer.get_future();
    manager.getQueue([&answer](DraftState result) { answer.set_value(std::move(result)); });
    if (future.wait_for(kTimeout) != std::future_status::ready) throw std::runtime_error("getQueue: no answer");
    auto result = future.get();
    if (!result.isSuccess()) throw std::runtime_error("getQueue failed");
    return std::move(result).value();
}

kestrimo::UVMView listNode() {
    return kestrimo::UVMView(
        "testharness/draftsList", std::nullopt, {},
        kestrimo::UVMRegions(kestrimo::UVMComponents(
            std::nullopt, {kestrimo::UVMView("testharness/draftItemRow", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt))})));
}

class Bench {
public:
    Bench() : stack_("DeveloperDraftsListBench.") {
        stack_.boot();
        registry_->add(tessaline::ServiceIdentifier("GallowinManager", 1), stack_.manager());
        registry_->add(ravensel::ViewProviderService::serviceIdentifier(), views_);
        views_->registerProvider(std::make_shared<tarvelle::DraftControlViewProvider>());
        draftManager_ = requested<dastrel::DraftManagerProtocol>(
            [&](auto done) { stack_.manager()->requestDraftManager(std::move(done)); }, "the draft manager");
        draftManager_->stopQueue();
        queueDrafts();
        const auto queue = queueOf(*draftManager_);
        if (queue.items.size() != kDrafts) throw std::runtime_error("the queue does not hold every draft");
        firstRow_ = "row_" + queue.items.front().id;
    }
    ~Bench() { registry_->removeAll(); }

    double appearance() {
        platform::ui::testing::ApplicationScope scope;
        const auto start = Clock::now();
        d::Environment phone;
        phone.viewport = platform::ui::Size{390, 844};
        d::Host host(d::component<tarvelle::DraftsListView>(listNode(), api_, tarvelle::DraftModel::make(api_)),
                     phone);
        d::Driver driver(host, scope.clock());
        host.render();
        for (driver.settle(); !driver.findIfAny(firstRow_); driver.settle()) std::this_thread::yield();
        const auto seconds = bench::secondsSince(start);
        builtRows_ = driver.findAll(d::ElementKind::navigationLink).size();
        if (builtRows_ == 0 || driver.dump().find("of " + std::to_string(kDrafts) + " built") == std::string::npos)
            throw std::runtime_error("rows missing");
        tarvelle::AppLogger::logger()->clear();
        return seconds;
    }

    // The rows the screen built in the last appearance.
    std::size_t builtRows() const { return builtRows_; }

    struct Floor {
        double getQueue = 0;
        double total = 0;
    };

    Floor floor() {
        Floor floor;
        const auto start = Clock::now();
        const auto items = queueOf(*draftManager_).items;
        floor.getQueue = bench::secondsSince(start);
        const auto built = bench::renderBareList(items.size(), [&items](std::size_t index) {
            const auto& item = items[index];
            return std::vector<std::string>{item.targetId.value_or(""), dastrel::toRawValue(item.operationType),
                                            item.targetApiName().value_or("")};
        });
        floor.total = bench::secondsSince(start);
        if (items.size() != kDrafts || built == 0) throw std::runtime_error("queue incomplete");
        return floor;
    }

private:
    // 1,000 edits through the worker's "updateRecord"; the queue is stopped, so none uploads.
    void queueDrafts() {
        const auto dataService = requested<dastrel::DataServiceProtocol>(
            [&](auto done) { stack_.manager()->requestDataService(std::move(done)); }, "the data service");
        auto answered = std::make_shared<std::atomic<int>>(0);
        auto failed = std::make_shared<std::atomic<int>>(0);
        for (int index = 0; index < kDrafts; ++index) {
            const auto config = JSON{{"recordId", "001" + std::to_string(100000 + index)},
                                     {"fields", {{"Phone", "555 " + std::to_string(1000 + index)}}}};
            dataService->invokeAdapter("updateRecord", config.dump(), [answered, failed](dastrel::AdapterResult result) {
                if (!result.isSuccess()) ++*failed;
                ++*answered;
            });
        }
        testsupport::drainMainUntil([&] { return answered->load() == kDrafts; }, kTimeout, "updateRecord");
        if (failed->load() > 0) throw std::runtime_error("updateRecord failed");
    }

    testsupport::PrimingStack stack_;
    std::shared_ptr<dastrel::DraftManagerProtocol> draftManager_;
    std::string firstRow_;
    std::size_t builtRows_ = 0;
    std::shared_ptr<testsupport::ServiceRegistry> registry_ = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views_ = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<tessaline::PlatformAPI> api_ = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005B", tessaline::Org("00DB", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, registry_);
};

void BM_DeveloperDraftsListBesideFloor(benchmark::State& state) {
    Bench bench;
    bench.appearance();
    bench.floor();
    for (auto _ : state) {
        std::vector<double> appearance, floor, getQueue;
        for (int run = 0; run < kRuns; ++run) {
            appearance.push_back(bench.appearance());
            const auto floorRun = bench.floor();
            floor.push_back(floorRun.total);
            getQueue.push_back(floorRun.getQueue);
        }
        const auto list = bench::median(appearance), least = bench::median(floor);
        state.counters["appearance_ms"] = list * 1000;
        state.counters["floor_ms"] = least * 1000;
        state.counters["appearance_to_floor"] = list / least;
        state.counters["get_queue_ms"] = bench::median(getQueue) * 1000;
        state.counters["built_rows"] = static_cast<double>(bench.builtRows());
    }
}
BENCHMARK(BM_DeveloperDraftsListBesideFloor)->Iterations(1)->Apply(bench::withLeastAndMost)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
