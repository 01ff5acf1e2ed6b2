// The object type list of the record browsing plugin, two paths beside their floors, alternating in one
// run over the same encrypted store and the same local platform server:
// - appearance: from the screen's first render until it shows the store's object types (the REST refresh is
//   held, so only the store read shows): its first row is on screen and the list holds all 500 (it builds the
//   rows of its window, in a phone's viewport), beside the least program that shows the same rows: the same
//   smart query on the same store with the rows decoded into object types, then a bare list of their labels
//   and names rendered in a host with the same viewport, building the rows of its window
//   (Bench/BareList.h);
// - refresh: the view model's REST refresh of 500 object types (GET through the SDK's REST client, decode,
//   filter, store write, publish) with an empty store read before it, beside the least program that keeps
//   the same answer: a plain GET of it with Platform/Net, its decode and filter, and the kept types (each
//   as its JSON) upserted by name into a soup of the same SDK document store, in a file of its own.
// Counters: the medians (ms) and both ratios (goal: at most 3 each).
#include "Bench/BareList.h"
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Bench/PlainSession.h"
#include "Kestrimo/UVM/UVMComponents.h"
#include "Kestrimo/UVM/UVMRegions.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsViewProvider.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/KObject.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/KObjectViewModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/KObjectsListView.h"
#include "Tarvelle/Sources/Providers/QuorvaneRequestProvider.h"
#include "Tarvelle/Sources/Providers/VaultlynProvider.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "Tessaline/PlatformAPI.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::foundation::JSON;
namespace d = platform::declarative;

constexpr int kTypes = 500;
constexpr int kRuns = 9;

JSON kobjectsAnswer() {
    JSON kobjects = JSON::array();
    for (int index = 0; index < kTypes; ++index) {
        const auto number = std::to_string(1000 + index);
        kobjects.push_back(JSON{{"name", "Type" + number + "__c"},
                                {"label", "Type " + number},
                                {"labelPlural", "Types " + number},
                                {"layoutable", true},
                                {"mruEnabled", index % 10 != 0 || index == 0}});
    }
    return JSON{{"kobjects", kobjects}};
}

// Stored labels as the store keeps them: some with an encoded blank, as the platform sends them.
std::vector<JSON> storedEntries() {
    std::vector<JSON> entries;
    for (int index = 0; index < kTypes; ++index) {
        const auto number = std::to_string(1000 + index);
        entries.push_back(JSON{{"name", "Stored" + number + "__c"},
                               {"label", (index % 2 ? "Stored%20" : "Stored ") + number},
                               {"labelPlural", "Stored%20" + number + "s"}});
    }
    return entries;
}

// A REST provider whose requests never complete: the screen shows the store's list alone.
class HeldRest : public tarvelle::RestProviderProtocol {
public:
    void publisherForGetRequest(const std::string&, const std::optional<std::map<std::string, std::string>>&,
                                Completion) override {}
};

// A store provider whose reads answer no row at once, and whose writes go to the real store.
class EmptyReadStore : public tarvelle::VaultlynProvider {
public:
    using VaultlynProvider::VaultlynProvider;
    std::optional<SmartSqlPublisher> publisherForSmartSql(const std::string&, const std::vector<std::string>&) override {
        return [](Completion completion) { completion(platform::foundation::Result<Rows>::success({})); };
    }
};

std::filesystem::path freshFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "object-type-list-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

kestrimo::UVMView listNode() {
    std::vector<kestrimo::UVMView> rows;
    rows.emplace_back("kobjects/kobject", std::nullopt, kestrimo::FreeJSONObject{}, kestrimo::UVMRegions(std::nullopt));
    return kestrimo::UVMView("kobjects/list", std::nullopt, {},
                             kestrimo::UVMRegions(kestrimo::UVMComponents(std::nullopt, std::move(rows))));
}

void waitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (platform::dispatch::MainQueue::drain() == 0) std::this_thread::yield();
        if (Clock::now() > deadline) throw std::runtime_error("no answer in time");
    }
}

// How many rows the screen's lazy stack holds (built or not); 0 when it shows none.
std::size_t listedRows(const d::Driver& driver) {
    for (const auto& stack : driver.findAll(d::ElementKind::vstack)) {
        const auto& window = stack.element().spec<d::StackSpec>().window;
        if (window) return window->total;
    }
    return 0;
}

struct Medians {
    double appearance = 0, appearanceFloor = 0, refresh = 0, refreshFloor = 0;
};

class Bench {
public:
    Bench() {
        server_.on("GET", "/services/data/v58.0/kobjects",
                   [answer = kobjectsAnswer().dump()](const testsupport::RecordedRequest&) {
                       return testsupport::ServerResponse::json(answer);
                   });
        server_.start();
        testsupport::signInToServer(server_, outside::quorvanesdk::QVUserAccountManager::shared(), "token", "005B", "00DB");
        store_ = outside::quorvanesdk::QVVaultlyn::open(folder_ / "store.db", std::string(32, '\x5A'));
        store_->registerSoup("KObjects", {"name", "label"});
        store_->upsertEntries(storedEntries(), "KObjects", "name");
        refreshStore_ = outside::quorvanesdk::QVVaultlyn::open(folder_ / "refresh.db", std::string(32, '\x5B'));
        refreshStore_->registerSoup("KObjects", {"name", "label"});
        floorStore_ = outside::quorvanesdk::QVVaultlyn::open(folder_ / "floor.db", std::string(32, '\x5C'));
        floorStore_->registerSoup("KObjects", {"name", "label"});
        registry_->add(ravensel::ViewProviderService::serviceIdentifier(), views_);
        views_->registerProvider(std::make_shared<tarvelle::KObjectsViewProvider>());
        session_ = bench::plainSession(server_.certificateAuthorityPEM());
    }
    ~Bench() {
        registry_->removeAll();
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        testsupport::clearServerTrust();
        store_.reset();
        refreshStore_.reset();
        floorStore_.reset();
        std::filesystem::remove_all(folder_);
    }

    double appearance() {
        platform::ui::testing::ApplicationScope scope;
        tarvelle::RecordBrowsingProviders providers{std::make_shared<HeldRest>(),
                                                    std::make_shared<tarvelle::VaultlynProvider>(store_)};
        d::Environment phone;
        phone.viewport = platform::ui::Size{390, 844};
        d::Host host(d::component<tarvelle::KObjectsListView>(listNode(), api_, providers), phone);
        d::Driver driver(host, scope.clock());
        const auto start = Clock::now();
        host.render();
        for (driver.settle(); !driver.findIfAny("row_Stored1000__c"); driver.settle()) std::this_thread::yield();
        const auto seconds = bench::secondsSince(start);
        if (listedRows(driver) != kTypes) throw std::runtime_error("rows missing");
        return seconds;
    }

    double appearanceFloor() {
        platform::ui::testing::ApplicationScope scope;
        const auto start = Clock::now();
        std::vector<tarvelle::KObject> kobjects;
        for (const auto& row : store_->query(tarvelle::KObjectViewModel::kStoreQuery, {})) {
            kobjects.push_back(tarvelle::KObject{row[0].get<std::string>(),
                                                 platform::foundation::percentDecode(row[1].get<std::string>()).value_or(""),
                                                 platform::foundation::percentDecode(row[2].get<std::string>()).value_or(""),
                                                 true, true});
        }
        const auto built = bench::renderBareList(kobjects.size(), [&kobjects](std::size_t index) {
            return std::vector<std::string>{kobjects[index].label, kobjects[index].name};
        });
        const auto seconds = bench::secondsSince(start);
        if (kobjects.size() != kTypes || built == 0) throw std::runtime_error("rows missing");
        return seconds;
    }

    double refresh() {
        auto model = std::make_shared<tarvelle::KObjectViewModel>(
            std::make_shared<tarvelle::QuorvaneRequestProvider>(
                outside::quorvanesdk::QVRestAPI::shared(),
                outside::quorvanesdk::QVUserAccountManager::shared().currentUser()),
            std::make_shared<EmptyReadStore>(refreshStore_));
        const auto start = Clock::now();
        model->fetchKObjects();
        waitUntil([&] { return !model->kobjects.get().empty(); });
        return bench::secondsSince(start);
    }

    double refreshFloor() {
        platform::foundation::URLRequest request(platform::foundation::URL::fromString(
                                                     server_.url("/services/data/v58.0/kobjects"))
                                                     .value());
        request.setValue("Bearer token", "Authorization");
        const auto start = Clock::now();
        const auto response = bench::sendAndWait(*session_, request, std::chrono::seconds(30));
        auto kobjects = tarvelle::KObjectResponse::decode(response.body).kobjects;
        std::erase_if(kobjects, [](const tarvelle::KObject& kobject) { return !(kobject.layoutable && kobject.mruEnabled); });
        std::vector<JSON> entries;
        entries.reserve(kobjects.size());
        for (const auto& kobject : kobjects) entries.emplace_back(kobject);
        floorStore_->upsertEntries(entries, "KObjects", "name");
        return bench::secondsSince(start);
    }

private:
    const std::filesystem::path folder_ = freshFolder();
    testsupport::PlatformServer server_;
    std::shared_ptr<outside::quorvanesdk::QVVaultlyn> store_, refreshStore_, floorStore_;
    std::shared_ptr<testsupport::ServiceRegistry> registry_ = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views_ = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<tessaline::PlatformAPI> api_ = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005B", tessaline::Org("00DB", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, registry_);
    std::shared_ptr<platform::net::URLSession> session_;
};

void BM_ObjectTypeListAgainstItsFloors(benchmark::State& state) {
    Bench bench;
    // One warm-up of each path: the first render and the first connection pay one-time costs.
    bench.appearance();
    bench.appearanceFloor();
    bench.refresh();
    bench.refreshFloor();
    for (auto _ : state) {
        std::vector<double> appearance, appearanceFloor, refresh, refreshFloor;
        for (int run = 0; run < kRuns; ++run) {
            appearance.push_back(bench.appearance());
            appearanceFloor.push_back(bench.appearanceFloor());
            refresh.push_back(bench.refresh());
            refreshFloor.push_back(bench.refreshFloor());
        }
        const Medians medians{bench::median(appearance), bench::median(appearanceFloor), bench::median(refresh),
                              bench::median(refreshFloor)};
        state.counters["appearance_ms"] = medians.appearance * 1000;
        state.counters["appearance_floor_ms"] = medians.appearanceFloor * 1000;
        state.counters["appearance_to_floor"] = medians.appearance / medians.appearanceFloor;
        state.counters["refresh_ms"] = medians.refresh * 1000;
        state.counters["refresh_floor_ms"] = medians.refreshFloor * 1000;
        state.counters["refresh_to_floor"] = medians.refresh / medians.refreshFloor;
    }
}
BENCHMARK(BM_ObjectTypeListAgainstItsFloors)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
