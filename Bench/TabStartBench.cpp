// Tab start of the app shell: from configureUI() to the first render of five tabs (main queue drained)
// whose screens a plugin makes as layout pages of about 200 nodes each, beside rendering the same five
// pages through the page host alone. The two alternate in one run; medians of each and their ratio. The
// program starts as the host's entry does (Bench/ProgramMain.h).
#include "Kestrimo/Service/UEMProvider.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace d = platform::declarative;
using bench::median;
using bench::secondsSince;
using platform::foundation::JSON;

// Shared by the routes written to the bundle, the check after the shell's render and the loop over
// bare pages, so both sides of the ratio cover the same number of pages.
constexpr int kTabs = 5;

// Builds one node of the page document. Children go into a single region named "components"; a
// node without children, such as a text, gets an empty regions object instead of a region with an
// empty list.
JSON node(const std::string& definition, JSON properties, JSON children) {
    JSON regions = children.empty() ? JSON::object()
                                    : JSON{{"components", {{"name", "components"}, {"components", std::move(children)}}}};
    return {{"definition", definition}, {"name", nullptr}, {"properties", std::move(properties)}, {"regions", regions}};
}

// 3 containers of 6 cards of 10 texts: 202 nodes.
std::string pageDocument() {
    JSON containers = JSON::array();
    for (int c = 0; c < 3; ++c) {
        JSON cards = JSON::array();
        for (int k = 0; k < 6; ++k) {
            JSON texts = JSON::array();
            for (int t = 0; t < 10; ++t) texts.push_back(node("rvl/text", {{"text", "Line " + std::to_string(t)}}, JSON::array()));
            cards.push_back(node("rvl/card", {{"label", "Card " + std::to_string(k)}}, std::move(texts)));
        }
        containers.push_back(node("rvl/container", {{"spacing", 8}}, std::move(cards)));
    }
    // The layout is the root and the last node counted: 3 * 6 * 10 = 180 texts, 18 cards, 3
    // containers and this one make 202.
    return JSON{{"view", node("rvl/layout", {{"direction", "column"}}, std::move(containers))},
                {"target", "mobile"}, {"apiName", "Bench"}, {"id", "0Mh00"}}
        .dump();
}

// Both sides of the measurement build their pages here, so the page work is the same in each. The
// view model is new on every call and starts out complete with its document set, so no page shares
// loading state with another.
std::shared_ptr<d::HostingController> pageController(const kestrimo::UVMRoot& document,
                                                     std::shared_ptr<tessaline::PlatformAPI> api) {
    auto viewModel = std::make_shared<ravensel::RVLRootVM>();
    viewModel->uvmRoot = document;
    viewModel->loadingState = ravensel::LoadingState::complete;
    return platform::ui::make<d::HostingController>(
        d::component<ravensel::RVLRootView>(viewModel, nullptr, std::move(api), "bench.json", std::function<void()>{}));
}

// The plugin's screens: the layout page for every tab destination.
class PageScreens : public tessaline::PluginNavigation {
public:
    // Keeps a reference to the document, which must outlive this object and every controller
    // request made through it.
    PageScreens(const kestrimo::UVMRoot& document, std::shared_ptr<tessaline::PlatformAPI> api)
        : document_(document), api_(std::move(api)) {}
    // Accepts whatever destination a route names, so each of the bundle's tabs gets the same page.
    bool canHandle(const tessaline::Destination&) override { return true; }
    // Makes a new controller on every call; tabs never share one.
    std::optional<tessaline::DestinationController> destinationController(const tessaline::Destination&) override {
        return tessaline::DestinationController(pageController(document_, api_), std::nullopt);
    }

private:
    const kestrimo::UVMRoot& document_;
    std::shared_ptr<tessaline::PlatformAPI> api_;
};

// Makes its screens object once, at construction, and hands out that same object on each
// navigation() call.
class PagePlugin : public tessaline::Plugin {
public:
    PagePlugin(const kestrimo::UVMRoot& document, std::shared_ptr<tessaline::PlatformAPI> api)
        : screens_(std::make_shared<PageScreens>(document, std::move(api))) {}
    std::shared_ptr<tessaline::PluginNavigation> navigation() const override { return screens_; }

private:
    std::shared_ptr<PageScreens> screens_;
};

class Factory : public wendrith::WendrithPlatformAPIFactory {
public:
    // Passes the shell's own service provider on as the last argument. The bare-page side fills
    // that same position with its registry and leaves the same six arguments null.
    std::shared_ptr<tessaline::PlatformAPI> generate(const std::string&,
                                                     std::shared_ptr<tessaline::ServiceProvider> provider) override {
        return std::make_shared<tessaline::PlatformAPI>(user(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        std::move(provider));
    }
    static tessaline::User user() {
        return tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                               std::nullopt);
    }
};

// Does nothing on any call. One instance fills three of the four places in ApplicationAPI, which
// is why it implements all three interfaces.
class Host : public wendrith::UserManaging, public wendrith::AppLauncherManaging, public wendrith::AppFeedbackManaging {
public:
    void logout() override {}
    void showChangeAccount() override {}
    void showAppLauncher() override {}
    void go(const tessaline::Destination&) override {}
    void showAppFeedback() override {}
    void sendLogs() override {}
    void showAppHelp() override {}
};

// A main bundle holding the five-tab document.
class TabBundle {
public:
    TabBundle() {
        // The process id in the name keeps two runs of the program at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("tab-start-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        JSON routes = JSON::array();
        for (int t = 0; t < kTabs; ++t) {
            // For t = 2 this gives id "2", label "Tab 2" and page type "native__tab2".
            routes.push_back({{"id", std::to_string(t)},
                              {"label", "Tab " + std::to_string(t)},
                              {"iconURL", "icon"},
                              {"pageRef", {{"type", "native__tab" + std::to_string(t)}, {"attributes", JSON::object()}}}});
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the folder becomes the main bundle.
        std::ofstream(folder_ / "tabbar_uem.json")
            << JSON{{"appType", "Tabs"}, {"apiName", "tabs"}, {"label", "Tabs"}, {"logo", "l"}, {"id", "1"}, {"routes", routes}}.dump();
        platform::foundation::Bundle::setMain(folder_);
    }
    ~TabBundle() { std::filesystem::remove_all(folder_); }

private:
    std::filesystem::path folder_;
};

// Renders every tab's screen: the navigation controllers' views load, each installing its page.
void renderTabs(const platform::ui::TabBarController& tabs) {
    // view() is called for its effect of loading the view; the result is not needed.
    for (const auto& tab : tabs.viewControllers()) tab->view();
}

void BM_TabStartBesidePagesAlone(benchmark::State& state) {
    // Declared before the loop and kept to the end of the function, because its destructor deletes
    // the folder that the main bundle points to.
    const TabBundle bundle;
    const auto document = kestrimo::UVMRoot::decode(pageDocument());
    const auto host = std::make_shared<Host>();
    std::vector<double> shellSamples, pageSamples;
    for (auto _ : state) {
        // Each iteration gets a new application, so no sample profits from a shell that is already
        // configured. Services and plugins are added before configureUI(), and outside the timed
        // span.
        wendrith::WendrithApplication application(std::make_shared<Factory>(),
                                                  wendrith::ApplicationAPI{host, nullptr, host, host}, {});
        application.addServices({{kestrimo::UEMProvider::serviceIdentifier(), std::make_shared<kestrimo::UEMProvider>()},
                                 {ravensel::ViewProviderService::serviceIdentifier(),
                                  std::make_shared<ravensel::ViewProviderService>()}});
        // Captures the document by reference, which holds because it is declared outside the loop
        // and outlives the application.
        application.addPlugins({tessaline::PluginType("Pages", [&document](std::shared_ptr<tessaline::PlatformAPI> api) {
            return std::make_shared<PagePlugin>(document, std::move(api));
        })});
        auto start = std::chrono::steady_clock::now();
        application.configureUI();
        // The queue is drained before the root view is asked for and again after the render, so
        // work queued by either step counts in the sample.
        platform::dispatch::MainQueue::drain();
        const auto tabs = application.getCompositionRoot()->rootView();
        renderTabs(*tabs);
        platform::dispatch::MainQueue::drain();
        shellSamples.push_back(secondsSince(start));
        // The check comes after the clock is read, so it adds nothing to the sample. SkipWithError
        // does not leave the loop by itself, hence the break.
        if (tabs->viewControllers().size() != kTabs) {
            state.SkipWithError("the shell did not build five tabs");
            break;
        }

        // The setup of the bare side also stays outside its timed span, as the application's does
        // above.
        const auto registry = std::make_shared<testsupport::ServiceRegistry>();
        const auto api = std::make_shared<tessaline::PlatformAPI>(Factory::user(), nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, registry);
        registry->registerService(std::make_shared<ravensel::ViewProviderService>(), api);
        start = std::chrono::steady_clock::now();
        // Holds the controllers until the iteration ends, so they live through the drain and their
        // destruction is not timed.
        std::vector<std::shared_ptr<d::HostingController>> pages;
        for (int t = 0; t < kTabs; ++t) {
            pages.push_back(pageController(document, api));
            pages.back()->view();
        }
        platform::dispatch::MainQueue::drain();
        pageSamples.push_back(secondsSince(start));
    }
    // A failed check in the first iteration leaves one shell sample and no page sample, and there
    // is no median to report then.
    if (shellSamples.empty() || pageSamples.empty()) return;
    state.counters["tab_start_ms"] = median(shellSamples) * 1000;
    state.counters["pages_alone_ms"] = median(pageSamples) * 1000;
    // The ratio of the two medians, not the median of per-iteration ratios: 30 ms against 20 ms
    // gives 1.5.
    state.counters["ratio"] = median(shellSamples) / median(pageSamples);
}

// The fixed count gives 15 samples a side. The time the library itself reports spans whole
// iterations, setup and both sides included; the counters carry the comparison.
BENCHMARK(BM_TabStartBesidePagesAlone)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
