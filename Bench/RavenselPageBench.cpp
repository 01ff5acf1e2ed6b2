// A layout page of about 2,000 nodes (containers, cards, texts) that also holds a list of 500 rows with swipe
// actions and a sheet, shown by the page host through the view-provider registry and the adapters in a hosting
// controller that is the first tab of a tab bar controller, beside Kestrimo decoding the same document, in one
// run; and a render after one leaf's state write beside the page's first render (only the dirty subtree
// rebuilds); and the page drawn to PNG beside its first render.
#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/State.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/TabBarController.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

using bench::secondsSince;
namespace d = platform::declarative;
using platform::foundation::JSON;

constexpr int kContainers = 10;
constexpr int kListRows = 500;
constexpr int kCardsPerContainer = 20;
constexpr int kTextsPerCard = 9;

JSON layoutNode(const std::string& definition, JSON properties, JSON children) {
    return {{"definition", definition},
            {"name", nullptr},
            {"properties", std::move(properties)},
            {"regions", {{"components", {{"name", "components"}, {"components", std::move(children)}}}}}};
}

JSON leafNode(const std::string& definition, JSON properties) {
    return {{"definition", definition},
            {"name", nullptr},
            {"properties", std::move(properties)},
            {"regions", JSON::object()}};
}

// A list node whose rows are records with a title.
JSON listNode() {
    JSON rows = JSON::array();
    for (int r = 0; r < kListRows; ++r) {
        rows.push_back(leafNode("bench/row", {{"title", "Record " + std::to_string(r)}}));
    }
    return layoutNode("bench/list", JSON::object(), std::move(rows));
}

// A column of containers of cards of texts, then the list; the last text of the first card is the
// benchmark's own leaf.
std::string pageDocument() {
    JSON containers = JSON::array();
    for (int c = 0; c < kContainers; ++c) {
        JSON cards = JSON::array();
        for (int k = 0; k < kCardsPerContainer; ++k) {
            JSON texts = JSON::array();
            for (int t = 0; t < kTextsPerCard; ++t) {
                const bool leaf = c == 0 && k == 0 && t == kTextsPerCard - 1;
                texts.push_back(
                    leafNode(leaf ? "bench/leaf" : "rvl/text",
                             {{"text", "Line " + std::to_string(t)}, {"fontSize", 14}, {"color", "#444444"}}));
            }
            cards.push_back(layoutNode("rvl/card", {{"label", "Card " + std::to_string(k)}}, std::move(texts)));
        }
        containers.push_back(layoutNode("rvl/container", {{"spacing", 8}}, std::move(cards)));
    }
    containers.push_back(listNode());
    JSON root = layoutNode("rvl/layout", {{"direction", "column"}}, std::move(containers));
    return JSON{{"view", std::move(root)}, {"target", "mobile"}, {"apiName", "Bench"}, {"id", "0Mh00"}}.dump();
}

// The benchmark's leaf: a text with a state slot, whose handle it leaves where the benchmark can write it.
struct LeafHandle {
    std::optional<d::StateRef<int>> count;
};

class Leaf : public d::Component {
public:
    explicit Leaf(std::shared_ptr<LeafHandle> handle) : handle_(std::move(handle)) {}
    d::Element body(d::BuildContext& ctx) const override {
        handle_->count = ctx.state<int>("count", 0);
        return d::text("Taps " + std::to_string(handle_->count->get()));
    }

private:
    std::shared_ptr<LeafHandle> handle_;
};

class LeafProvider : public ravensel::RVLViewProvider {
public:
    explicit LeafProvider(std::shared_ptr<LeafHandle> handle) : handle_(std::move(handle)) {}
    bool canHandle(const std::string& definition) const override { return definition == "bench/leaf"; }
    d::Element getView(const kestrimo::UVMView&, const ravensel::ComponentContext&) const override {
        return d::component<Leaf>(handle_);
    }

private:
    std::shared_ptr<LeafHandle> handle_;
};

// The record list: each row swipes to two trailing buttons and a leading one that opens the quick-action
// sheet, as the record list of the screens does.
class BenchList : public d::Component {
public:
    explicit BenchList(std::vector<std::string> titles) : titles_(std::move(titles)) {}
    d::Element body(d::BuildContext& ctx) const override {
        auto sheetShown = ctx.state("sheetPresented", false);
        auto swiped = ctx.state<int>("recordSwiped", -1);
        auto rows = d::forEachIndex(titles_.size(), [&](size_t i) {
            const int index = static_cast<int>(i);
            return d::hstack({}, d::text(titles_[i]), d::spacer())
                .swipeActions(d::HorizontalEdge::trailing, false,
                              {d::button("Call", [] {}).accessibilityIdentifier("swipe_call"),
                               d::button("Email", [] {}).accessibilityIdentifier("swipe_email")})
                .swipeActions(d::HorizontalEdge::leading, true,
                              {d::button("Quick", [=] { swiped.set(index), sheetShown.set(true); })
                                   .accessibilityIdentifier("swipe_quick")})
                .accessibilityIdentifier("row");
        });
        return d::list(std::move(rows))
            .accessibilityIdentifier("list")
            .sheet(sheetShown.binding(), [=] { swiped.set(-1); },
                   [=] {
                       return d::text("Record " + std::to_string(swiped.get()))
                           .presentationDetents({d::Detent::height(156), d::Detent::large()});
                   });
    }

private:
    std::vector<std::string> titles_;
};

class ListProvider : public ravensel::RVLViewProvider {
public:
    bool canHandle(const std::string& definition) const override { return definition == "bench/list"; }
    d::Element getView(const kestrimo::UVMView& model, const ravensel::ComponentContext&) const override {
        std::vector<std::string> titles;
        if (model.regions.components) {
            for (const kestrimo::UVMView& row : model.regions.components->components) {
                auto title = row.properties.find("title");
                const std::string* text = title == row.properties.end() ? nullptr : title->second.stringValue();
                titles.push_back(text != nullptr ? *text : std::string());
            }
        }
        return d::component<BenchList>(std::move(titles));
    }
};

// The page's controller as the first tab of a tab bar controller. Loading the tab bar's view loads the
// page's view, which renders the page.
struct Shell {
    std::shared_ptr<platform::ui::TabBarController> tabs;
    std::shared_ptr<d::HostingController> page;
};

// The host's side of a page: the registry with the built-in, the list and the leaf provider.
struct Page {
    Page() {
        api =
            std::make_shared<tessaline::PlatformAPI>(tessaline::User("005", tessaline::Org("00D", std::nullopt),
                                                                     "u@example.com", "U", std::nullopt, std::nullopt),
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry);
        registry->registerService(views, api);
        views->registerProvider(std::make_shared<LeafProvider>(leaf));
        views->registerProvider(std::make_shared<ListProvider>());
    }

    // A tab bar controller whose one tab hosts `document` as a complete page; nothing is loaded or rendered
    // until its view is asked for.
    Shell shell(const kestrimo::UVMRoot& document) const {
        auto viewModel = std::make_shared<ravensel::RVLRootVM>();
        viewModel->uvmRoot = document;
        viewModel->loadingState = ravensel::LoadingState::complete;
        auto page = platform::ui::make<d::HostingController>(
            d::component<ravensel::RVLRootView>(viewModel, nullptr, api, "bench.json", std::function<void()>{}));
        page->tabBarItem().title = "Records";
        auto tabs = platform::ui::make<platform::ui::TabBarController>();
        tabs->setViewControllers({page}, false);
        return Shell{std::move(tabs), std::move(page)};
    }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<tessaline::PlatformAPI> api;
    std::shared_ptr<LeafHandle> leaf = std::make_shared<LeafHandle>();
};

void BM_FirstRenderBesideDecoding(benchmark::State& state) {
    const auto bytes = pageDocument();
    const Page page;
    double decodeSeconds = 0;
    double renderSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto document = kestrimo::UVMRoot::decode(bytes);
        decodeSeconds += secondsSince(start);

        const Shell shell = page.shell(document);
        start = std::chrono::steady_clock::now();
        shell.tabs->view();
        renderSeconds += secondsSince(start);
        benchmark::DoNotOptimize(shell.page->host().tree());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = decodeSeconds * 1000 / iterations;
    state.counters["first_render_ms"] = renderSeconds * 1000 / iterations;
    state.counters["render_to_decode_ratio"] = renderSeconds / decodeSeconds;
}

void BM_LeafWriteBesideFirstRender(benchmark::State& state) {
    const auto document = kestrimo::UVMRoot::decode(pageDocument());
    const Page page;
    double firstSeconds = 0;
    double updateSeconds = 0;
    for (auto _ : state) {
        const Shell shell = page.shell(document);
        auto start = std::chrono::steady_clock::now();
        shell.tabs->view();
        firstSeconds += secondsSince(start);
        if (!page.leaf->count) {
            state.SkipWithError("the page did not build the benchmark's leaf");
            break;
        }
        page.leaf->count->set(page.leaf->count->get() + 1);
        start = std::chrono::steady_clock::now();
        shell.page->host().render();
        updateSeconds += secondsSince(start);
        platform::dispatch::MainQueue::drain();  // the render the write posted finds nothing dirty
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["first_render_ms"] = firstSeconds * 1000 / iterations;
    state.counters["update_render_ms"] = updateSeconds * 1000 / iterations;
    state.counters["update_to_first_ratio"] = updateSeconds / firstSeconds;
}

// The page drawn to PNG by the renderer (layout, texts measured by pango, encoding) beside the page's first
// render by the host, both in the same iteration.
void BM_PictureBesideFirstRender(benchmark::State& state) {
    const auto document = kestrimo::UVMRoot::decode(pageDocument());
    const Page page;
    double firstSeconds = 0;
    double pictureSeconds = 0;
    for (auto _ : state) {
        const Shell shell = page.shell(document);
        auto start = std::chrono::steady_clock::now();
        shell.tabs->view();
        firstSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const auto png = platform::render::renderPNG(*shell.page);
        pictureSeconds += secondsSince(start);
        if (png.isFailure()) {
            state.SkipWithError(png.error()->description().c_str());
            break;
        }
        benchmark::DoNotOptimize(png.value().size());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["first_render_ms"] = firstSeconds * 1000 / iterations;
    state.counters["picture_ms"] = pictureSeconds * 1000 / iterations;
    state.counters["picture_to_first_ratio"] = pictureSeconds / firstSeconds;
}

BENCHMARK(BM_FirstRenderBesideDecoding)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PictureBesideFirstRender)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeafWriteBesideFirstRender)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
