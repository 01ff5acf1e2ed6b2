// One keystroke in a search list of 2,000 results: one character typed into the search field (the search
// text written, the search's updateResults answering the same 2,000 records, and the render of the list and
// the "rvl/searchRow" rows of its window with the new highlight), beside its floor, in one run, both in a
// host with a phone's viewport (390 x 844 points).
//
// The floor is the least program that answers the same keystroke with the same search: in a host that shows
// the results of the text before, with the search field, the benchmark's search (the same class, whose own
// matching and copying both sides pay) asked for the new text's results, then the list declared again with
// them and rendered, each row drawn inline in a record row's look with no component (Bench/RecordRowFloor.h),
// its lines' matches of the new text highlighted as runs, the rows declared on demand so that it builds only
// the rows of its window, as the search list does (`floor_ms`, `keystroke_to_floor`). Beside it, as before,
// the same search and the first render of a bare list of its results as three plain texts a row in a new
// host (`bare_ms`, `keystroke_to_bare`): less than any search row draws, a budget, not a floor. The rows each
// side's list built at the keystroke: `built_rows`, `floor_rows`.
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSearchListViewModel.h"
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Ravensel/RVLComponents/RVLSearchList.h"
#include "Ravensel/RVLComponents/RVLSearchRow.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include "Bench/BareList.h"
#include "Bench/BenchTiming.h"
#include "Bench/RecordRowFloor.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using bench::secondsSince;
namespace d = platform::declarative;
using ravensel::RecordRepresentation;

constexpr int kRecords = 2000;

std::vector<RecordRepresentation> records() {
    std::vector<RecordRepresentation> all;
    for (int i = 0; i < kRecords; ++i) {
        const auto n = std::to_string(i);
        all.emplace_back("001" + n, "Account", std::nullopt, std::nullopt, std::vector<ravensel::ListDisplayColumns>{},
                         kestrimo::FreeJSONObject{{"Name", "Acme Account " + n},
                                                  {"City", "Oslo " + n},
                                                  {"Phone", "555 01" + n}},
                         std::map<std::string, std::string>{
                             {"mainField", "Name"}, {"subField1", "City"}, {"subField2", "Phone"}});
    }
    return all;
}

const std::string& text(const RecordRepresentation& record, const char* field) {
    return *record.fields().at(field).stringValue();
}

// A search as screens write one: the records whose name holds the search text, case ignored.
class NameSearch final : public ravensel::QuorvaneSearchListViewModel {
public:
    explicit NameSearch(std::vector<RecordRepresentation> all) : all_(std::move(all)) {}
    void updateResults() override {
        const auto term = platform::foundation::foldedCase(searchTerm());
        std::vector<RecordRepresentation> found;
        for (const auto& record : all_) {
            if (platform::foundation::foldedCase(text(record, "Name")).find(term) != std::string::npos) {
                found.push_back(record);
            }
        }
        const bool none = found.empty();
        setRecords(std::move(found));
        setSearchState(none ? ravensel::SearchState::noSearchResults : ravensel::SearchState::searchResults);
    }

private:
    std::vector<RecordRepresentation> all_;
};

// The hosts' environment: a phone's screen, so lists build the rows of their window.
d::Environment phone() {
    d::Environment environment;
    environment.viewport = platform::ui::Size{390, 844};
    return environment;
}

// The bare list: three plain texts per record, each row declared when the list builds it.
d::Element bareList(std::shared_ptr<const ravensel::RecordRows> rows) {
    const auto count = rows->size();
    return d::list(d::lazyForEachIndex(count, [rows = std::move(rows)](std::size_t i) {
        const auto& record = rows->at(i);
        return d::vstack(d::StackSpec{d::Alignment::leading, 0}, d::text(text(record, "Name")),
                         d::text(text(record, "City")), d::text(text(record, "Phone")));
    }));
}

// The floor's list: the results in a record row's look, `term` highlighted, under the search field showing it.
// The records have no icon of their own, so each row shows the standard icon.
d::Element floorList(std::shared_ptr<const ravensel::RecordRows> rows, const std::string& term) {
    auto look = std::make_shared<bench::RecordRowLook>();
    look->standardIcon = ravensel::standardIconImage(28, 32);
    look->searchTerm = term;
    const auto count = rows->size();
    return bench::floorRecordList(
               count, std::move(look),
               [rows = std::move(rows)](std::size_t i) {
                   const auto& record = rows->at(i);
                   return std::vector<std::string>{text(record, "Name"), text(record, "City"), text(record, "Phone")};
               })
        .searchable(d::Binding<std::string>::constant(term), d::SearchPlacement::navigationBarDrawerAlways, "Search");
}

// The bare budget: the seconds from the search's answer for "acme " to the first render of a bare list of its
// results in a new host.
double bareFirstRender(const std::vector<RecordRepresentation>& all) {
    NameSearch search(all);
    search.setSearchTerm("acme ");
    const auto start = std::chrono::steady_clock::now();
    search.updateResults();
    d::Host host(bareList(search.recordRows()), phone());
    host.render();
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(host.tree());
    if (search.recordRows()->size() != all.size())
        throw std::runtime_error("the bare list's search did not find every record");
    return seconds;
}

// A keystroke's seconds and the rows its list built.
struct Keystroke {
    double seconds = 0;
    std::size_t rows = 0;
};

// The floor's keystroke: in a host that shows the results of "acme", the seconds from the search's answer for
// "acme " to the render of the list declared again with them and the new highlights.
Keystroke floorKeystroke(const std::vector<RecordRepresentation>& all) {
    NameSearch search(all);
    search.setSearchTerm("acme");
    search.updateResults();
    d::Host host(floorList(search.recordRows(), "acme"), phone());
    host.render();
    search.setSearchTerm("acme ");
    const auto start = std::chrono::steady_clock::now();
    search.updateResults();
    host.setRoot(floorList(search.recordRows(), "acme "));
    host.render();
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(host.tree());
    if (search.recordRows()->size() != all.size())
        throw std::runtime_error("the floor's search did not find every record");
    return {seconds, bench::builtListRows(host.tree())};
}

struct SearchPage {
    SearchPage() {
        api = std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                            std::nullopt),
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry);
        registry->registerService(std::make_shared<ravensel::ViewProviderService>(), api);
    }
    ~SearchPage() { registry->removeAll(); }

    d::Element list(const std::shared_ptr<NameSearch>& search) const {
        kestrimo::UVMView node("packlet/searchList", std::nullopt, {{"size", kRecords}},
                               kestrimo::UVMRegions(std::nullopt));
        return d::component<ravensel::RVLSearchList>(std::move(node), ravensel::ComponentContext(std::nullopt, nullptr, api),
                                                     search);
    }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api;
};

// The bodies built so far by the components of the list's first row.
int rowBodies(const d::Host& host, const d::Driver& driver) {
    int count = 0;
    for (const auto& type : {std::type_index(typeid(ravensel::UVMMap)), std::type_index(typeid(ravensel::RVLSearchRow)),
                             std::type_index(typeid(ravensel::QuorvaneRecordRow))}) {
        const auto found = driver.findComponents(type);
        if (!found.empty()) count += host.bodyCount(found.front().path());
    }
    return count;
}

void BM_KeystrokeBesideFloor(benchmark::State& state) {
    const auto all = records();
    const SearchPage page;
    double floorSeconds = 0;
    double bareSeconds = 0;
    double keystrokeSeconds = 0;
    double resultsSeconds = 0;
    int bodiesPerRow = 0;
    std::size_t builtRows = 0;
    std::size_t floorRows = 0;
    for (auto _ : state) {
        try {
            const auto floor = floorKeystroke(all);
            floorSeconds += floor.seconds;
            floorRows = floor.rows;
            bareSeconds += bareFirstRender(all);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }

        auto search = std::make_shared<NameSearch>(all);
        d::Host host(page.list(search), phone());
        host.render();
        search->setSearchTerm("acme");  // as typed before: 2,000 results on screen
        auto start = std::chrono::steady_clock::now();
        host.render();
        resultsSeconds += secondsSince(start);
        if (search->records().size() != all.size()) {
            state.SkipWithError("the search did not show every record");
            break;
        }
        platform::foundation::ManualClock clock;
        d::Driver driver(host, clock);
        const auto bodies = [&] { return rowBodies(host, driver); };
        const int bodiesBefore = bodies();
        start = std::chrono::steady_clock::now();
        driver.search(" ");  // typed into the search field: "acme ", still 2,000 results
        keystrokeSeconds += secondsSince(start);
        bodiesPerRow = bodies() - bodiesBefore;
        builtRows = driver.findComponents(std::type_index(typeid(ravensel::RVLSearchRow))).size();
        platform::dispatch::MainQueue::drain();  // renders the writes posted; nothing is dirty by then
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorSeconds * 1000 / iterations;
    state.counters["bare_ms"] = bareSeconds * 1000 / iterations;
    state.counters["keystroke_ms"] = keystrokeSeconds * 1000 / iterations;
    state.counters["first_results_ms"] = resultsSeconds * 1000 / iterations;
    state.counters["bodies_per_row"] = bodiesPerRow;
    state.counters["built_rows"] = static_cast<double>(builtRows);
    state.counters["floor_rows"] = static_cast<double>(floorRows);
    state.counters["keystroke_to_floor"] = keystrokeSeconds / floorSeconds;
    state.counters["keystroke_to_bare"] = keystrokeSeconds / bareSeconds;
}

BENCHMARK(BM_KeystrokeBesideFloor)->Iterations(10)->Apply(bench::withLeastAndMost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
