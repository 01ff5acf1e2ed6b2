// First render of an offline object home with 2,000 primed records: the page host over the shipped
// object-home document, the offline view provider's records page (header with search bar and status card,
// record list and "rvl/recordRow" row template, each record converted from its primed note when the list
// builds its row), beside its floor. Runs alternate; medians and their ratio in one run.
//
// The floor is the least program that shows the same page in the same kind of host (a hosting controller
// whose view is asked for): the page's frame (padded 16 at the top and sides, white) and title, a list whose
// header is the bare search field (the grey rounded bar with the magnifier and the hint, tappable; the status
// card shows only while a type syncs or failed, and the page's type has synced, so neither side shows one),
// and the primed notes' rows drawn inline in a record row's look with no component (Bench/RecordRowFloor.h):
// the type's icon address on its colour, with a spinner while it loads, the note's name and subtitle. Rows are
// declared on demand, so that it builds only the rows of its window (`page_rows` and `floor_rows`: the rows
// each built). Nothing less shows the page: each row shown reads its note's texts. The note's conversion into
// a record, the components, the view models and the toolbar's create button are the page's own. Beside it, a
// bare list of each note's name and subtitle as plain texts (Bench/BareList.h) in a bare host
// (`bare_ms`, `page_to_bare`): less than any record row draws, a budget, not a floor.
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
#include "Bench/RecordRowFloor.h"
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

// The page's search field, bare: the hint on a grey rounded bar behind the magnifier; a tap opens the search.
d::Element floorSearchField() {
    namespace ui = platform::ui;
    auto hint = d::text("Search offline records")
                    .font(ui::Font::system(17, ui::FontWeight::regular))
                    .foregroundColor(ui::Color::rgb255(0x44, 0x44, 0x44));
    auto field = d::hstack(d::StackSpec{d::Alignment::center}, d::image(ui::Image::system("magnifyingglass")),
                           d::button([] {}, std::move(hint)), d::spacer())
                     .foregroundColor(ui::Color::rgb255(0x70, 0x6E, 0x6B))
                     .padding(ui::Edges::leading, 12);
    return d::zstack(d::Alignment::center, d::rectangle().fill(ui::Color::rgb255(0xE7, 0xE7, 0xE9)), std::move(field))
        .frame({.height = 36})
        .clipShape(d::roundedRectangle(9))
        .padding(ui::Edges::bottom, 16);
}

// The floor (see the top of the file) over `notes`, from the controller's making to its view.
PageRender floorRender(const quintarel::PrimedRecordList& notes) {
    namespace ui = platform::ui;
    const auto start = std::chrono::steady_clock::now();
    auto look = std::make_shared<bench::RecordRowLook>();
    look->iconURL = accountInfo().iconURL;
    look->iconColor = ui::Color::rgb255(0x7F, 0x8D, 0xE1);
    look->iconSpinner = true;
    look->identifier = "packlet_record_row";
    auto list = bench::floorRecordList(
        notes.size(), std::move(look),
        [&notes](std::size_t index) {
            return std::vector<std::string>{notes[index].name, notes[index].subtitle};
        },
        floorSearchField());
    auto page = platform::ui::make<d::HostingController>(
        std::move(list)
            .navigationTitle(accountInfo().labelPlural, d::TitleDisplayMode::inlineMode)
            .padding(ui::Edges::top | ui::Edges::leading | ui::Edges::trailing, 16)
            .background(ui::Color::white()));
    page->view();
    PageRender render{secondsSince(start), bench::builtListRows(page->host().tree())};
    benchmark::DoNotOptimize(page->host().tree());
    return render;
}

void BM_RecordsPageBesideFloor(benchmark::State& state) {
    const Platform platform;
    std::vector<double> offline, floors, bare;
    PageRender page, floor;
    for (auto _ : state) {
        page = firstRender(platform);
        offline.push_back(page.seconds);
        floor = floorRender(platform.notes);
        floors.push_back(floor.seconds);
        bare.push_back(bareListRender(platform.notes).seconds);
    }
    state.counters["records_page_ms"] = median(offline) * 1000;
    state.counters["floor_ms"] = median(floors) * 1000;
    state.counters["page_to_floor"] = median(offline) / median(floors);
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["page_to_bare"] = median(offline) / median(bare);
    state.counters["page_rows"] = static_cast<double>(page.rows);
    state.counters["floor_rows"] = static_cast<double>(floor.rows);
}

BENCHMARK(BM_RecordsPageBesideFloor)->Iterations(9)->Apply(bench::withLeastAndMost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
