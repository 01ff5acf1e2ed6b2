// First render of an offline object home with 2,000 primed records: the page host over the shipped
// object-home document, the offline view provider's records page (header with search bar and status card,
// record list and "rvl/recordRow" row template, each record converted from its primed note when the list
// builds its row), beside its floor. Runs alternate; medians and their ratio in one run.
//
// The floor is the least program that shows the same rows: a bare list of the primed notes, each row the
// note's texts (its name and subtitle) as plain texts, declared on demand so that it builds only the rows of
// its window, rendered in a host with the page's viewport (Bench/BareList.h), as RecordListBench's floor is.
// Nothing less shows the rows: each row shown must read its note's texts, and rows outside the window are
// made by neither side. The conversion of a note into a record, the record components and the header are the
// page's own.
#include "Ivrendale/BetaPlatformAPI.h"
#include "Ivrendale/PrimerProvider.h"
#include "Ivrendale/PrimingService.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Make.h"
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Classes/Presentation/Providers/PackletViewProvider.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Venhallow/FeatureFlagManager.h"

#include "Bench/BareList.h"
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace d = platform::declarative;
using bench::median;
using bench::secondsSince;

constexpr int kRecords = 2000;

quintarel::ObjectTypeInfo accountInfo() {
    return quintarel::ObjectTypeInfo{"Account", "https://example.test/account.png", "7F8DE1", "Accounts", {}, true};
}

// The beta API's primer registry, empty.
class NoPrimers final : public ivrendale::PrimerProvider, public ivrendale::PrimingService {
public:
    std::vector<std::shared_ptr<ivrendale::Primeable>> getPrimers() override { return {}; }
    void registerPrimer(std::shared_ptr<ivrendale::Primeable>) override {}
    void unregisterPrimer(const std::shared_ptr<ivrendale::Primeable>&) override {}
};

struct Platform {
    Platform() {
        platform::dispatch::MainQueue::drain();  // the view model's start-up: no primer behind it
        quintarel::PrimedRecordList list;
        for (int i = 0; i < kRecords; ++i) {
            const auto n = std::to_string(i);
            list.push_back({"001" + n, "Account " + n, "Oslo " + n, {}});
        }
        notes = list;
        primerVM->primedRecords = std::make_shared<quintarel::PrimedRecords>(
            quintarel::PrimedRecords::Records{{"Account", std::move(list)}});
        primerVM->progressStatus = std::make_shared<quintarel::PrimingProgressStatus>(
            quintarel::PrimingProgressStatus::Objects{{"Account", std::make_shared<quintarel::PrimingCategoryProgressStatus>(
                                                                      "Account", kRecords, kRecords, std::nullopt, accountInfo(),
                                                                      quintarel::PrimingStatus::completed({}))}});
        registry->add({"UEMProviderService", 1}, std::make_shared<kestrimo::UEMProvider>());
        registry->add(venhallow::FeatureFlagManager::serviceIdentifier(), std::make_shared<venhallow::FeatureFlagManager>());
        registry->add(quintarel::QuintarelPrimer::serviceIdentifier(), primer);
        registry->registerService(views, api);
        views->registerProvider(std::make_shared<quintarel::PackletViewProvider>(primerVM));
        offlinePage = *quintarel::UEMPageReferenceUtils(api).getPackletObjectHomeUEM("Account");
    }
    ~Platform() { registry->removeAll(); }

    // A page host over `document`, complete, in a hosting controller; nothing is rendered until its view
    // is asked for.
    std::shared_ptr<d::HostingController> page(const kestrimo::UVMRoot& document) const {
        auto state = std::make_shared<ravensel::RVLRootVM>();
        state->uvmRoot = document;
        state->loadingState = ravensel::LoadingState::complete;
        return platform::ui::make<d::HostingController>(
            d::component<ravensel::RVLRootView>(state, nullptr, api, std::nullopt, std::function<void()>{}));
    }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<NoPrimers> primers = std::make_shared<NoPrimers>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<ivrendale::BetaPlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        std::make_shared<testsupport::RecordingNavigation>(), std::make_shared<testsupport::ScriptedNetwork>(),
        std::make_shared<testsupport::InMemoryCache>(), std::make_shared<testsupport::RecordingInstrumentation>(),
        nullptr, std::make_shared<testsupport::RecordingLogger>(), registry, primers, primers);
    std::shared_ptr<quintarel::QuintarelPrimer> primer = quintarel::QuintarelPrimer::make();
    std::shared_ptr<quintarel::PrimerViewModel> primerVM = quintarel::PrimerViewModel::make(nullptr);
    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    quintarel::PrimedRecordList notes;
    kestrimo::UVMRoot offlinePage{kestrimo::UVMView("x", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt)), "", "",
                                  ""};
};

struct PageRender {
    double seconds = 0;
    std::size_t rows = 0;
};

PageRender firstRender(const Platform& platform) {
    auto page = platform.page(platform.offlinePage);
    const auto start = std::chrono::steady_clock::now();
    page->view();
    PageRender render{secondsSince(start), bench::builtListRows(page->host().tree())};
    benchmark::DoNotOptimize(page->host().tree());
    return render;
}

PageRender bareListRender(const quintarel::PrimedRecordList& notes) {
    const auto start = std::chrono::steady_clock::now();
    const auto rows = bench::renderBareList(notes.size(), [&notes](std::size_t index) {
        return std::vector<std::string>{notes[index].name, notes[index].subtitle};
    });
    return {secondsSince(start), rows};
}

void BM_RecordsPageBesideBareList(benchmark::State& state) {
    const Platform platform;
    std::vector<double> offline, bare;
    PageRender page, floor;
    for (auto _ : state) {
        page = firstRender(platform);
        offline.push_back(page.seconds);
        floor = bareListRender(platform.notes);
        bare.push_back(floor.seconds);
    }
    state.counters["records_page_ms"] = median(offline) * 1000;
    state.counters["floor_ms"] = median(bare) * 1000;
    state.counters["page_to_floor"] = median(offline) / median(bare);
    state.counters["page_rows"] = static_cast<double>(page.rows);
    state.counters["floor_rows"] = static_cast<double>(floor.rows);
}

BENCHMARK(BM_RecordsPageBesideBareList)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
