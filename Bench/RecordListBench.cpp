// A record list node ("rvl/list" with an "rvl/recordRow" row template, fullscreen) over N records from a data
// provider that answers at once, in one run beside a bare declarative list of the same records as three plain
// texts each:
//   (a) the list's first render after its records are published (the main-queue turn that publishes them and
//       renders), beside the bare list's first render, at 2,000 records;
//   (b) the per-row cost of (a) at 2,000 records against 200;
//   (c) a republish with one record changed (the view model's records written again, one name edited) and
//       its render, beside (a).
// Also the component bodies built per row in (a).
#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"
#include "Ravensel/RVLComponents/RVLList.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include "Bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

namespace d = platform::declarative;
using bench::secondsSince;
using kestrimo::FreeJSONObject;
using platform::dispatch::MainQueue;

std::string name(int row, int version) { return "Account " + std::to_string(row) + (version ? " (edited)" : ""); }
std::string phone(int row) { return "555 " + std::to_string(1000 + row); }
std::string city(int row) { return "City " + std::to_string(row % 97); }

// Answers every list query at once with `rows` accounts.
class ImmediateProvider : public ravensel::DataProvider {
public:
    explicit ImmediateProvider(int rows) : rows_(rows) {}
    void record(const std::string&, const std::string&, const std::vector<std::string>&, ravensel::RavenselCachePolicy,
                const std::optional<std::string>&, Completion<ravensel::RecordRepresentation> completion) override {
        completion(platform::foundation::Result<ravensel::RecordRepresentation>::failure(
            std::make_shared<platform::foundation::GenericError>("unused")));
    }
    void objectInfo(const std::string& objectType, ravensel::RavenselCachePolicy, const std::optional<std::string>&,
                    Completion<ravensel::ObjectRepresentation> completion) override {
        completion(platform::foundation::Result<ravensel::ObjectRepresentation>::success(ravensel::ObjectRepresentation(
            objectType, "Account", "Accounts", ravensel::ThemeRepresentation("", "#7F8DE1"))));
    }
    void query(const ravensel::QueryData&, ravensel::RavenselCachePolicy, const std::optional<std::string>&,
               Completion<FreeJSONObject> completion) override {
        kestrimo::FreeJSONArray edges;
        edges.reserve(static_cast<std::size_t>(rows_));
        for (int row = 0; row < rows_; ++row) {
            const auto field = [](const std::string& text) { return FreeJSONObject{{"value", text}, {"displayValue", text}}; };
            edges.push_back(FreeJSONObject{{"node", FreeJSONObject{{"Id", "001" + std::to_string(row)},
                                                                   {"Name", field(name(row, 0))},
                                                                   {"Phone", field(phone(row))},
                                                                   {"BillingCity", field(city(row))}}}});
        }
        completion(platform::foundation::Result<FreeJSONObject>::success(
            FreeJSONObject{{"data", FreeJSONObject{{"uiapi", FreeJSONObject{{"query", FreeJSONObject{
                {"Account", FreeJSONObject{{"edges", std::move(edges)}}}}}}}}}}));
    }

private:
    int rows_;
};

kestrimo::UVMView listNode() {
    const auto json = platform::foundation::parseJSONOrThrow(R"({"definition": "rvl/list", "properties": {
        "objectApiName": "Account", "size": 2000,
        "fields": {"Name": "StringValue", "Phone": "PhoneValue", "BillingCity": "StringValue"},
        "fieldMap": {"mainField": "Name", "subField1": "Phone", "subField2": "BillingCity"}},
        "regions": {"components": {"components": [{"definition": "rvl/recordRow", "properties": {}, "regions": {}}]}}})");
    return kestrimo::UVMView::fromJSON(json, {});
}

struct Platform {
    Platform() {
        api = std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry);
        registry->registerService(views, api);
    }
    ~Platform() { registry->removeAll(); }
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<tessaline::PlatformAPI> api;
};

// Waits (off the clock) until the load running on a global queue has posted its publish, then times the
// main-queue turn that publishes and renders.
double timePublishAndRender() {
    while (MainQueue::pendingCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    const auto start = std::chrono::steady_clock::now();
    MainQueue::drain();
    return secondsSince(start);
}

int componentCount(const d::Element& element) {
    int count = element.kind() == d::ElementKind::component ? 1 : 0;
    for (const auto& child : element.children()) count += componentCount(child);
    return count;
}

struct ListRun {
    double firstRender = 0;
    double republish = 0;
    double bodiesPerRow = 0;
};

// One hosted list of `rows` records (the adapter and view model the view provider makes for a list node):
// its first render after publishing, then the records published again with one name changed.
ListRun runList(const Platform& platform, int rows) {
    auto provider = std::make_shared<ImmediateProvider>(rows);
    const auto node = listNode();
    ravensel::ComponentContext context(std::nullopt, provider, platform.api, nullptr, std::nullopt,
                                       FreeJSONObject{{"fullscreen", true}});
    auto viewModel = ravensel::QuorvaneListViewModel::make(node, context);
    d::Host host(d::component<ravensel::RVLList>(node, context, viewModel));
    host.render();
    ListRun run;
    run.firstRender = timePublishAndRender();
    run.bodiesPerRow = static_cast<double>(componentCount(host.tree())) / rows;

    auto records = viewModel->records();
    const auto& old = records[static_cast<std::size_t>(rows / 2)];
    auto fields = old.fields();
    fields["Name"] = name(rows / 2, 1);
    records[static_cast<std::size_t>(rows / 2)] = ravensel::RecordRepresentation(
        old.recordId(), old.objectType(), old.iconUrl(), old.iconColor(), old.displayFields(), fields, old.fieldmap());
    const auto start = std::chrono::steady_clock::now();
    viewModel->setRecords(std::move(records));
    host.render();
    run.republish = secondsSince(start);
    MainQueue::drain();  // the render the write posted finds nothing dirty
    return run;
}

double bareListFirstRender(int rows) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<d::Element> items;
    items.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        items.push_back(d::vstack(d::StackSpec{d::Alignment::leading, 0}, d::text(name(row, 0)), d::text(phone(row)),
                                  d::text(city(row))));
    }
    d::Host host(d::list(std::move(items)));
    host.render();
    return secondsSince(start);
}

void BM_RecordListBesideBareList(benchmark::State& state) {
    const Platform platform;
    std::vector<double> small, large, bare, republish;
    double bodiesPerRow = 0;
    for (auto _ : state) {
        const auto run200 = runList(platform, 200);
        const auto run2000 = runList(platform, 2000);
        small.push_back(run200.firstRender);
        large.push_back(run2000.firstRender);
        republish.push_back(run2000.republish);
        bare.push_back(bareListFirstRender(2000));
        bodiesPerRow = run2000.bodiesPerRow;
    }
    const double list = bench::median(large);
    state.counters["a_list_first_render_ms"] = list * 1000;
    state.counters["a_bare_list_ms"] = bench::median(bare) * 1000;
    state.counters["a_ratio"] = list / bench::median(bare);
    state.counters["b_per_row_2000_to_200"] = (list / 2000) / (bench::median(small) / 200);
    state.counters["c_republish_ms"] = bench::median(republish) * 1000;
    state.counters["c_ratio"] = bench::median(republish) / list;
    state.counters["bodies_per_row"] = bodiesPerRow;
}

BENCHMARK(BM_RecordListBesideBareList)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
