// The drafts list: 500 drafts over 5 object types, half of them failed with a three-message HTML error
// body, from the component's first getDraftRows() until the list is rendered (the driver settled; the host
// has a phone's viewport, so the list builds the rows of its window), beside its floor: the least program that
// shows the same rows. It reads the queue with the draft manager's getQueue (the manager answers it the way the
// worker's does, by decoding the queue's JSON text), then renders a bare list of the drafts in a host with the
// same viewport, building the rows of its window (Bench/BareList.h): each row its record id, object type and
// state, and a failed draft's row the messages of its error body as plain text, the body decoded when the row is
// built (with the drafts list's own decoder, so that a body that does not read shows no message, as the rows
// show it). Nothing less shows the rows: the queue must be read, and a row shown must have its draft's
// messages. Object metadata comes from memory. Runs alternate in one process; the counters are the medians,
// their ratio, the floor's getQueue alone and the load part of the list time.
#include "Nolvaren/Classes/Presentation/ViewModels/DraftErrorEnvelope.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/Lists/RVLPluginDraftList.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Tessaline/PlatformAPI.h"

#include "Bench/BareList.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <variant>

namespace {

using platform::foundation::JSON;

constexpr int kDrafts = 500;
constexpr const char* kTypes[] = {"Account", "Contact", "Case", "Lead", "Opportunity"};
constexpr const char* kErrorBody =
    R"([{"output":{"errors":[{"message":"<p>Name is <b>required</b></p>","errorCode":"REQUIRED_FIELD_MISSING"},)"
    R"({"message":"Tom &amp; Jerry may not edit","errorCode":"FIELD_CUSTOM_VALIDATION_EXCEPTION"}],)"
    R"("fieldErrors":{"Rating":[{"field":"Rating","message":"Rating &lt;b&gt; is &quot;wrong&quot;",)"
    R"("errorCode":"INVALID_OR_NULL_FOR_RESTRICTED_PICKLIST"}]}}}])";

std::string queueText() {
    JSON items = JSON::array();
    for (int index = 0; index < kDrafts; ++index) {
        JSON item{{"id", "draft-" + std::to_string(index)},
                  {"targetId", "rec-" + std::to_string(index)},
                  {"state", index % 2 ? "error" : "pending"},
                  {"operationType", "update"},
                  {"timestamp", 1'700'000'000'000 + index},
                  {"metadata", {{"DASTREL_ACTION_METADATA_API_NAME", kTypes[index % 5]}}}};
        if (index % 2) {
            item["error"] = {{"status", 400}, {"headers", JSON::object()}, {"ok", false},
                             {"statusText", "Bad Request"}, {"bodyString", kErrorBody}};
        }
        items.push_back(std::move(item));
    }
    return JSON{{"queueState", "stopped"}, {"items", std::move(items)}}.dump();
}

// Answers getQueue by decoding the queue's text, as the worker-backed manager does with the worker's answer.
class DecodingDraftManager : public dastrel::DraftManagerProtocol {
public:
    explicit DecodingDraftManager(std::string text) : text_(std::move(text)) {}
    void getQueue(dastrel::DraftStateCallback response) override {
        response(platform::foundation::Result<dastrel::DraftManagerState>::success(
            JSON::parse(text_).get<dastrel::DraftManagerState>()));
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
    const std::string text_;
};

class MemoryObjectInfo : public ravensel::DataProvider {
public:
    void record(const std::string&, const std::string&, const std::vector<std::string>&, ravensel::RavenselCachePolicy,
                const std::optional<std::string>&, Completion<ravensel::RecordRepresentation>) override {}
    void objectInfo(const std::string& objectType, ravensel::RavenselCachePolicy, const std::optional<std::string>&,
                    Completion<ravensel::ObjectRepresentation> completion) override {
        completion(platform::foundation::Result<ravensel::ObjectRepresentation>::success(ravensel::ObjectRepresentation(
            objectType, objectType, objectType + "s", ravensel::ThemeRepresentation("https://x/" + objectType, "7F8DE1"))));
    }
    void query(const ravensel::QueryData&, ravensel::RavenselCachePolicy, const std::optional<std::string>&,
               Completion<kestrimo::FreeJSONObject>) override {}
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_DraftsListBesideFloor(benchmark::State& state) {
    platform::foundation::ManualClock clock;
    platform::dispatch::setClock(clock);
    auto manager = std::make_shared<DecodingDraftManager>(queueText());
    auto registry = std::make_shared<testsupport::ServiceRegistry>();
    registry->add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(nullptr, manager));
    auto api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry);
    auto provider = std::make_shared<MemoryObjectInfo>();
    std::vector<double> lists, floors, queues, loads;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::vector<dastrel::DraftQueueItem> items;
        manager->getQueue([&items](auto result) { items = std::move(result).value().items; });
        queues.push_back(secondsSince(start));
        const auto built = bench::renderBareList(items.size(), [&items](std::size_t index) {
            const auto& item = items[index];
            std::vector<std::string> texts{item.targetId.value_or(""), item.targetApiName().value_or(""),
                                           dastrel::toRawValue(item.state)};
            if (item.error && item.error->bodyString) {
                auto decoded = nolvaren::decodeDraftErrorBody(*item.error->bodyString);
                if (auto* summary = std::get_if<nolvaren::DraftErrorSummary>(&decoded)) {
                    texts.insert(texts.end(), summary->messages.begin(), summary->messages.end());
                }
            }
            return texts;
        });
        floors.push_back(secondsSince(start));
        if (items.size() != kDrafts || built == 0) {
            state.SkipWithError("the floor did not show the queue");
            break;
        }

        auto model = nolvaren::DraftListViewModel::create(api, provider);
        start = std::chrono::steady_clock::now();
        platform::declarative::Environment phone;
        phone.viewport = platform::ui::Size{390, 844};
        platform::declarative::Host host(platform::declarative::component<nolvaren::RVLPluginDraftList>(
                                             kestrimo::UVMView("rvlp/draftList", std::nullopt, {},
                                                               kestrimo::UVMRegions(std::nullopt)),
                                             ravensel::ComponentContext(std::nullopt, provider, api), model),
                                         phone);
        platform::declarative::Driver driver(host, clock);
        while (model->records.read([](const auto& rows) { return rows->size(); }) != kDrafts ||
               model->isLoading.get()) {
            if (platform::dispatch::MainQueue::drain() == 0) std::this_thread::yield();
        }
        loads.push_back(secondsSince(start));
        driver.settle();
        lists.push_back(secondsSince(start));
        benchmark::DoNotOptimize(host);
    }
    state.counters["list_ms_median"] = median(lists) * 1000;
    state.counters["floor_ms_median"] = median(floors) * 1000;
    state.counters["list_to_floor"] = median(lists) / median(floors);
    state.counters["getQueue_ms_median"] = median(queues) * 1000;
    // Where the time goes: the load until the rows are published (queue, metadata), the rest is the render,
    // which makes the records of the rows it builds.
    state.counters["load_ms_median"] = median(loads) * 1000;
    registry->removeAll();
    platform::dispatch::resetClock();
}

BENCHMARK(BM_DraftsListBesideFloor)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
