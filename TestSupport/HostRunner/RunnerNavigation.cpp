#include "TestSupport/HostRunner/RunnerState.h"

#include "Corvessa/Container/HybridViewController.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include <regex>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kOfflineTab = "Offline";

}  // namespace

std::shared_ptr<corvessa::HybridViewController> hybridPageIn(
    const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!screen) return nullptr;
    if (auto page = std::dynamic_pointer_cast<corvessa::HybridViewController>(screen)) return page;
    for (const auto& child : screen->children()) {
        if (auto page = hybridPageIn(child)) return page;
    }
    return nullptr;
}

std::shared_ptr<nolvaren::Nolvaren> runtimePlugin() {
    const auto shell =
        std::dynamic_pointer_cast<tarvelle::ShellApplication>(tarvelle::ApplicationContainer::shared().wendrithApp());
    if (!shell) return nullptr;
    return std::dynamic_pointer_cast<nolvaren::Nolvaren>(
        shell->wendrithApplication()->getPluginWithName(nolvaren::Nolvaren::name()));
}

void EntryRunner::State::showHome(const std::string& step) {
    popToTabRoot();
    screens->selectTab(tabIndex(kOfflineTab));
    waitForScreen(step);
    waitFor(step, "the home's object rows, named", kStepLimit, [&] { return homeRowsNamed(screens->dump()); });
}

void EntryRunner::State::openFirstObjectType(const std::string& step) {
    showHome(step);
    screens->tap("packlet_object_row");
    waitForTarget(step, "packlet_record_row");
    waitForScreen(step);
}

platform::foundation::JSON EntryRunner::State::openRecord(const std::string& step, const std::string& picture,
                                                          const std::optional<std::string>& name) {
    openFirstObjectType(step);
    const auto page = openRecordPage(step, name);
    pageShot(*page->webView(), page->view().get(), picture);
    return recordPage(*page->webView());
}

std::shared_ptr<corvessa::HybridViewController> EntryRunner::State::openRecordPage(
    const std::string& step, const std::optional<std::string>& name) {
    const auto runtime = runtimePlugin();
    if (!runtime) throw RunFailure(step, "no runtime plugin");
    const auto before = runtime->nolvarenNavigation()->lastViewController();
    try {
        screens->tap(name ? "\"" + *name + "\"" : std::string("packlet_record_row"));
    } catch (const std::exception& error) {
        throw RunFailure(step, error.what());
    }
    std::shared_ptr<corvessa::HybridViewController> page;
    waitFor(step, "the record's hybrid page, its navigation ended, with the main queue idle", kTabLimit, [&] {
        page = hybridPageIn(screens->selectedScreen());
        const auto shown = runtime->nolvarenNavigation()->lastViewController();
        return page && page->webView() && shown && shown != before && shown->navigationIsSucess().has_value() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
    if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
        throw RunFailure(step, "the record's page did not open");
    }
    return page;
}

std::size_t EntryRunner::State::openEveryList(const std::string& step) {
    showHome(step);
    static const std::regex title(R"re(\[packlet_object_row_label/title\] "([^"]+)")re");
    const std::string home = screens->dump();
    std::vector<std::string> titles;
    for (std::sregex_iterator match(home.begin(), home.end(), title), end; match != end; ++match) {
        titles.push_back((*match)[1]);
    }
    for (const std::string& name : titles) {
        showHome(step);
        screens->tap("\"" + name + "\"");
        waitForTarget(step, "packlet_record_row");
        waitForScreen(step);
        openRecordPage(step);
        popToTabRoot();
    }
    return titles.size();
}

std::shared_ptr<corvessa::HybridViewController> EntryRunner::State::shownPage() const {
    return hybridPageIn(screens->selectedScreen());
}

platform::web::WebView& EntryRunner::State::shownRecordPage(const std::string& step) {
    const auto deadline = Clock::now() + kStepLimit;
    for (;;) {
        const auto page = shownPage();
        if (!page || !page->webView()) {
            throw RunFailure(step, "no record page is shown: open a record first (tap a row of a record list)");
        }
        const auto shown = recordPage(*page->webView());
        if (shown.value("shown", std::string()) == "yes") return *page->webView();
        if (shown["id"].is_null() && pageRouted()) {
            throw RunFailure(step, "the page shown is no record's page: open a record first (tap a row of a record list)");
        }
        if (Clock::now() > deadline) {
            throw RunFailure(step, "the record page did not show its record within " +
                                       std::to_string(kStepLimit.count()) + " s");
        }
        waitFor(step, "a moment for the page", kStepLimit,
                [until = Clock::now() + std::chrono::milliseconds(200)] { return Clock::now() >= until; });
    }
}

bool EntryRunner::State::pageRouted() const {
    const auto runtime = runtimePlugin();
    const auto shown = runtime ? runtime->nolvarenNavigation()->lastViewController() : nullptr;
    return !shown || shown->navigationIsSucess().has_value();
}

bool EntryRunner::State::homeShownWithoutRows() const {
    const auto tabs = screens->tabBar();
    const auto titles = screens->tabTitles();
    if (!tabs || tabs->selectedIndex() >= titles.size() || titles[tabs->selectedIndex()] != kOfflineTab) return false;
    const auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->selectedViewController());
    if (navigation && navigation->viewControllers().size() > 1) return false;
    return screens->selectedScreenShown() && !homeRowsNamed(screens->dump());
}

void EntryRunner::State::popToTabRoot() {
    if (const auto top = screens->window()->topPresentedController();
        top && top != screens->window()->rootViewController()) {
        top->dismiss(false);
    }
    if (const auto tabs = screens->tabBar()) {
        if (auto navigation =
                std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->selectedViewController())) {
            while (navigation->viewControllers().size() > 1) navigation->pop(false);
        }
    }
    waitForScreen("back");
}

}  // namespace testsupport
