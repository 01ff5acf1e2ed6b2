// First render of an offline object home with 2,000 primed records: the page host over the shipped
// object-home document, the offline view provider's records page (header with search bar and status card,
// record list and "rvl/recordRow" row template, each record converted from its primed note when the list
// builds its row), beside its floor. Runs alternate; medians and their ratio in one run.
//
// The floor is the least program that shows the same rows: the record components' list, without header,
// in the same page host and hosting controller with the same row template, over rows that share the
// primed notes (no copy) and convert a note into its record when the list asks for that row, as any first
// render of primed records must for the rows it builds. Its rows are made afresh for each build, as a new
// page's are.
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
#include "Quintarel/Classes/Presentation/Utils/PackletRecordUtils.h"
#include "Quintarel/Classes/Presentation/ViewModels/RecordsListViewModel.h"
#include "Ravensel/BaseComponents/QuorvaneList.h"
#include "Ravensel/BaseComponents/ViewModels/RecordRows.h"
#include "Ravensel/Mapper/UVMMap.h"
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
constexpr const char* kPlainList = "bench/plainList";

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

// The floor's rows: the shared primed notes, each converted into its record when its row is first asked for.
class NoteRows final : public ravensel::RecordRows {
public:
    explicit NoteRows(std::shared_ptr<const quintarel::PrimedRecordList> notes)
        : notes_(std::move(notes)), converted_(notes_->size()) {}
    std::size_t size() const override { return notes_->size(); }
    const ravensel::RecordRepresentation& at(std::size_t index) const override {
        auto& slot = converted_.at(index);
        if (!slot) {
            slot = std::make_unique<const ravensel::RecordRepresentation>(
                quintarel::PackletRecordUtils::primedRecordToRecordRepresentation((*notes_)[index], "Account",
                                                                                  accountInfo()));
        }
        return *slot;
    }

private:
    const std::shared_ptr<const quintarel::PrimedRecordList> notes_;
    mutable std::vector<std::unique_ptr<const ravensel::RecordRepresentation>> converted_;
};

// The floor's component: the record components' list over the notes' rows, no header, each row the node's
// row template.
class PlainListProvider final : public ravensel::RVLViewProvider {
public:
    explicit PlainListProvider(std::shared_ptr<const quintarel::PrimedRecordList> notes) : notes_(std::move(notes)) {}
    bool canHandle(const std::string& definition) const override { return definition == kPlainList; }
    d::Element getView(const kestrimo::UVMView& model, const ravensel::ComponentContext& context) const override {
        auto listModel = std::make_shared<quintarel::RecordsListViewModel>(std::make_shared<const NoteRows>(notes_), 58,
                                                                           ravensel::LoadingState::complete);
        const auto rowTemplate = model.regions.components->components.front();
        auto rowBuilder = [rowTemplate, context](const ravensel::RecordRepresentation& record) {
            ravensel::ComponentContext rowContext(record, context.dataProvider, context.platformAPI, nullptr,
                                                  context.bundleId, kestrimo::FreeJSONObject{});
            return d::component<ravensel::UVMMap>(rowTemplate, std::move(rowContext));
        };
        return d::component<ravensel::QuorvaneList>(listModel, kRecords, std::string(),
                                                    std::map<std::string, std::string>{}, true, true, std::nullopt,
                                                    std::move(rowBuilder));
    }

private:
    const std::shared_ptr<const quintarel::PrimedRecordList> notes_;
};

struct Platform {
    Platform() {
        platform::dispatch::MainQueue::drain();  // the view model's start-up: no primer behind it
        quintarel::PrimedRecordList list;
        for (int i = 0; i < kRecords; ++i) {
            const auto n = std::to_string(i);
            list.push_back({"001" + n, "Account " + n, "Oslo " + n, {}});
        }
        notes = std::make_shared<const quintarel::PrimedRecordList>(list);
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
        views->registerProvider(std::make_shared<PlainListProvider>(notes));
        offlinePage = *quintarel::UEMPageReferenceUtils(api).getPackletObjectHomeUEM("Account");
        plainPage = offlinePage;
        auto& slot = plainPage.view.regions.components->components.at(0).regions.components->components.at(0);
        slot.definition = kPlainList;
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
    std::shared_ptr<const quintarel::PrimedRecordList> notes;
    kestrimo::UVMRoot offlinePage{kestrimo::UVMView("x", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt)), "", "", ""};
    kestrimo::UVMRoot plainPage = offlinePage;
};

double firstRender(const Platform& platform, const kestrimo::UVMRoot& document) {
    auto page = platform.page(document);
    const auto start = std::chrono::steady_clock::now();
    page->view();
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(page->host().tree());
    return seconds;
}

void BM_RecordsPageBesidePlainList(benchmark::State& state) {
    const Platform platform;
    std::vector<double> offline, plain;
    for (auto _ : state) {
        offline.push_back(firstRender(platform, platform.offlinePage));
        plain.push_back(firstRender(platform, platform.plainPage));
    }
    state.counters["records_page_ms"] = median(offline) * 1000;
    state.counters["floor_ms"] = median(plain) * 1000;
    state.counters["page_to_floor"] = median(offline) / median(plain);
}

BENCHMARK(BM_RecordsPageBesidePlainList)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
