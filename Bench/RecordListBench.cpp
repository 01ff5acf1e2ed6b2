// A record list node ("rvl/list" with an "rvl/recordRow" row template, fullscreen) over N records from a data
// provider that answers at once, in a host with a phone's viewport (390 x 844 points, so the lists build the
// rows of their window and their overscan), in one run beside its floor:
//   (a) the list's first render after its records are published (the main-queue turn that publishes them and
//       renders), beside the floor's first render, at 2,000 records. The floor is the least program that shows
//       the same rows in the same kind of host: a bare lazy list of the records' rows drawn inline in a record
//       row's look, with no component (Bench/RecordRowFloor.h: icon, three styled lines, the button and its
//       style, accessibility, insets, separator), declaring its rows on demand so that it builds only the rows
//       of its window, as the record list does (`a_floor_ms`, `a_ratio`). Beside it, a bare list of the same
//       records as three plain texts a row (`a_bare_list_ms`, `a_bare_ratio`): less than any record row
//       draws, a budget, not a floor;
//   (b) the first render at 20,000 records against 200 (and the per-row figure of 2,000 against 200 that
//       the earlier goal used);
//   (c) a republish with one record changed (the view model's records written again, one name edited) and
//       its render, beside (a), and at 20,000 records beside the first render at 20,000; apart, the later
//       main-queue turn that lets go of what the republish replaced (`c_release_ms`, not in the ratios).
// Also the component bodies built per built row in (a), and how many rows each side builds. Each 20,000-record
// run is followed by an untimed run of 200: the allocator gives back the memory the large run freed (more than
// its trim threshold) at the next run's first frees, and that is the large list's teardown, not a later list's
// first render.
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

#include "Bench/BareList.h"
#include "Bench/BenchTiming.h"
#include "Bench/RecordRowFloor.h"
#include "Bench/ProgramMain.h"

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

// An object of one member, `value` moved in (a braced list copies its elements).
FreeJSONObject member(std::string key, kestrimo::FreeJSONValue value) {
    FreeJSONObject object;
    object.emplace(std::move(key), std::move(value));
    return object;
}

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
            FreeJSONObject node{{"Id", "001" + std::to_string(row)},
                                {"Name", field(name(row, 0))},
                                {"Phone", field(phone(row))},
                                {"BillingCity", field(city(row))}};
            edges.push_back(member("node", std::move(node)));
        }
        // Built by moves, as a store's answer is handed over: nothing of it is left to free here after the
        // completion returns, beside the main queue's turn that publishes the records.
        completion(platform::foundation::Result<FreeJSONObject>::success(member(
            "data", member("uiapi", member("query", member("Account", member("edges", std::move(edges))))))));
    }

private:
    int rows_;
};

// The host's environment: a phone's screen.
d::Environment phoneScreen() {
    d::Environment environment;
    environment.viewport = platform::ui::Size{390, 844};
    return environment;
}

kestrimo::UVMView listNode(int size) {
    const auto json = platform::foundation::parseJSONOrThrow(R"({"definition": "rvl/list", "properties": {
        "objectApiName": "Account", "size": )" + std::to_string(size) + R"(,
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
    double release = 0;
    double bodiesPerRow = 0;
    std::size_t builtRows = 0;
};

// One hosted list of `rows` records (the adapter and view model the view provider makes for a list node):
// its first render after publishing, then the records published again with one name changed.
ListRun runList(const Platform& platform, int rows) {
    auto provider = std::make_shared<ImmediateProvider>(rows);
    const auto node = listNode(rows);
    ravensel::ComponentContext context(std::nullopt, provider, platform.api, nullptr, std::nullopt,
                                       FreeJSONObject{{"fullscreen", true}});
    auto viewModel = ravensel::QuorvaneListViewModel::make(node, context);
    d::Host host(d::component<ravensel::RVLList>(node, context, viewModel), phoneScreen());
    host.render();
    ListRun run;
    run.firstRender = timePublishAndRender();
    run.builtRows = bench::builtListRows(host.tree());
    run.bodiesPerRow = static_cast<double>(componentCount(host.tree()) - 2) / static_cast<double>(run.builtRows);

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
    // The render the write posted finds nothing dirty; the replaced records are let go of.
    const auto later = std::chrono::steady_clock::now();
    MainQueue::drain();
    run.release = secondsSince(later);
    return run;
}

d::Element bareRow(int row) {
    return d::vstack(d::StackSpec{d::Alignment::leading, 0}, d::text(name(row, 0)), d::text(phone(row)),
                     d::text(city(row)));
}

struct FloorRender {
    double seconds = 0;
    std::size_t builtRows = 0;
};

// The bare list: three plain texts a row.
FloorRender bareLazyListFirstRender(int rows) {
    const auto start = std::chrono::steady_clock::now();
    d::Host host(d::list(d::lazyForEachIndex(static_cast<std::size_t>(rows),
                                             [](std::size_t row) { return bareRow(static_cast<int>(row)); })),
                 phoneScreen());
    host.render();
    return {secondsSince(start), bench::builtListRows(host.tree())};
}

// The floor: the same rows in a record row's look, drawn inline, and the main-queue work its render posted.
// The records' icon is what the provider's object info gives them (no address, its colour).
FloorRender recordRowFloorFirstRender(int rows) {
    const auto start = std::chrono::steady_clock::now();
    auto look = std::make_shared<bench::RecordRowLook>();
    look->iconURL = "";
    look->iconColor = platform::ui::Color::rgb255(0x7F, 0x8D, 0xE1);
    auto list = bench::floorRecordList(static_cast<std::size_t>(rows), std::move(look), [](std::size_t index) {
        const auto row = static_cast<int>(index);
        return std::vector<std::string>{name(row, 0), phone(row), city(row)};
    });
    d::Host host(std::move(list), phoneScreen());
    host.render();
    MainQueue::drain();  // the icons' loads answer on the main queue, as in the list's timed turn
    return {secondsSince(start), bench::builtListRows(host.tree())};
}

void BM_RecordListBesideFloor(benchmark::State& state) {
    const Platform platform;
    std::vector<double> small, medium, large, floor, bare, republish, largeRepublish, release, largeRelease;
    ListRun last;
    FloorRender lastFloor;
    for (auto _ : state) {
        small.push_back(runList(platform, 200).firstRender);
        last = runList(platform, 2000);
        medium.push_back(last.firstRender);
        republish.push_back(last.republish);
        release.push_back(last.release);
        lastFloor = recordRowFloorFirstRender(2000);
        floor.push_back(lastFloor.seconds);
        bare.push_back(bareLazyListFirstRender(2000).seconds);
        const ListRun largest = runList(platform, 20000);
        large.push_back(largest.firstRender);
        largeRepublish.push_back(largest.republish);
        largeRelease.push_back(largest.release);
        runList(platform, 200);  // untimed: the allocator's trim of what the large run freed lands here
    }
    const double list = bench::median(medium);
    state.counters["a_list_first_render_ms"] = list * 1000;
    state.counters["a_floor_ms"] = bench::median(floor) * 1000;
    state.counters["a_ratio"] = list / bench::median(floor);
    state.counters["a_bare_list_ms"] = bench::median(bare) * 1000;
    state.counters["a_bare_ratio"] = list / bench::median(bare);
    state.counters["b_first_render_200_ms"] = bench::median(small) * 1000;
    state.counters["b_first_render_20000_ms"] = bench::median(large) * 1000;
    state.counters["b_20000_to_200"] = bench::median(large) / bench::median(small);
    state.counters["b_per_row_2000_to_200"] = (list / 2000) / (bench::median(small) / 200);
    state.counters["c_republish_ms"] = bench::median(republish) * 1000;
    state.counters["c_ratio"] = bench::median(republish) / list;
    state.counters["c_republish_20000_ms"] = bench::median(largeRepublish) * 1000;
    state.counters["c_20000_ratio"] = bench::median(largeRepublish) / bench::median(large);
    state.counters["c_release_ms"] = bench::median(release) * 1000;
    state.counters["c_release_20000_ms"] = bench::median(largeRelease) * 1000;
    state.counters["built_rows"] = static_cast<double>(last.builtRows);
    state.counters["floor_rows"] = static_cast<double>(lastFloor.builtRows);
    state.counters["bodies_per_row"] = last.bodiesPerRow;
}

BENCHMARK(BM_RecordListBesideFloor)->Iterations(7)->Apply(bench::withLeastAndMost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
