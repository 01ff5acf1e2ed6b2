/*
 * Drives the window from the home to record pages and back by taps on rows found by identifier or
 * shown text. The longer ways are built from the shorter: showHome() pops to the tab's root and
 * selects the Offline tab, openFirstObjectType() starts from there, and openRecordPage() needs a
 * record list already on screen. A page counts as opened by the runtime plugin's last view
 * controller, whose navigation result stays empty until the navigation has ended. Waits and
 * failures carry the caller's step, except the pop, which waits as "back".
 */
#include "TestSupport/HostRunner/RunnerNavigation.h"

#include "Corvessa/Container/HybridViewController.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RecordPageScripts.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunWaits.h"
#include "TestSupport/HostRunner/RunnerPictures.h"
#include "TestSupport/HostRunner/RunningApplication.h"
#include "TestSupport/HostRunner/WindowReadings.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <regex>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Selects the tab and also recognizes the home in homeShown(), so it has to equal the tab's title
// exactly.
constexpr const char* kOfflineTab = "Offline";

}  // namespace

void showHome(RunWaits& waits, WindowScreens& screens, const std::string& step) {
    popToTabRoot(waits, screens);
    screens.selectTab(tabIndex(screens, kOfflineTab));
    waits.waitForScreen(step);
    waitForHomeRows(waits, screens, step);
}

void waitForHomeRows(RunWaits& waits, const WindowScreens& screens, const std::string& step) {
    const auto named = [&] { return homeRowsNamed(screens.dump()); };
    // A reset already in place fails here without starting a wait; rows that are still named pass
    // even then.
    if (!named() && runtimeWasReset()) throw RunFailure(step, kRuntimeReset);
    waits.waitFor(step, "the home's object rows with their names", kStepLimit,
                  [&] { return named() || runtimeWasReset(); });
    // The wait ends on names or on a reset, so rows without names here mean the reset ended it.
    if (!named()) throw RunFailure(step, kRuntimeReset);
}

void openFirstObjectType(RunWaits& waits, WindowScreens& screens, const std::string& step) {
    showHome(waits, screens, step);
    screens.tap("packlet_object_row");
    waits.waitForTarget(step, "packlet_record_row");
    waits.waitForScreen(step);
}

platform::foundation::JSON openRecord(RunWaits& waits, WindowScreens& screens, const std::string& step,
                                      const std::string& picture, const std::optional<std::string>& name) {
    openFirstObjectType(waits, screens, step);
    const auto page = openRecordPage(waits, screens, step, name);
    // The picture is taken first, so the answer is read from the page after it was laid out at the
    // window's size.
    pageShot(waits, screens, *page->webView(), page->view().get(), picture);
    return recordPage(waits, *page->webView());
}

std::shared_ptr<corvessa::HybridViewController> openRecordPage(RunWaits& waits, WindowScreens& screens,
                                                               const std::string& step,
                                                               const std::optional<std::string>& name) {
    const auto runtime = runtimePlugin();
    if (!runtime) throw RunFailure(step, "no runtime plugin");
    // Taken before the tap: an earlier page may have ended its navigation already, and without
    // this comparison the wait could accept that one as the new page.
    const auto before = runtime->nolvarenNavigation()->lastViewController();
    try {
        // With quotes the tap looks for a shown text, without them for the row's identifier.
        screens.tap(name ? "\"" + *name + "\"" : std::string("packlet_record_row"));
    } catch (const std::exception& error) {
        throw RunFailure(step, error.what());
    }
    std::shared_ptr<corvessa::HybridViewController> page;
    // The wait ends on a navigation that succeeded or failed alike, so a failed one is reported at
    // once by the check below rather than after the tab limit.
    waits.waitFor(step, "the record's hybrid page, its navigation ended, with the main queue idle", kTabLimit, [&] {
        page = shownPage(screens);
        const auto shown = runtime->nolvarenNavigation()->lastViewController();
        return page && page->webView() && shown && shown != before && shown->navigationIsSucess().has_value() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
    if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
        throw RunFailure(step, "the record's page did not open");
    }
    return page;
}

std::size_t openEveryList(RunWaits& waits, WindowScreens& screens, const std::string& step) {
    showHome(waits, screens, step);
    static const std::regex title(R"re(\[packlet_object_row_label/title\] "([^"]+)")re");
    // Kept in a variable because the regex iterators point into the string while they run.
    const std::string home = screens.dump();
    std::vector<std::string> titles;
    // The titles are collected before the first tap, since opening a list takes the home off the
    // screen. A dump line with [packlet_object_row_label/title] "Accounts" yields Accounts;
    // without a match the answer is 0.
    for (std::sregex_iterator match(home.begin(), home.end(), title), end; match != end; ++match) {
        titles.push_back((*match)[1]);
    }
    for (const std::string& name : titles) {
        showHome(waits, screens, step);
        screens.tap("\"" + name + "\"");
        waits.waitForTarget(step, "packlet_record_row");
        waits.waitForScreen(step);
        openRecordPage(waits, screens, step);
        popToTabRoot(waits, screens);
    }
    return titles.size();
}

platform::web::WebView& shownRecordPage(RunWaits& waits, WindowScreens& screens, const std::string& step) {
    const auto deadline = Clock::now() + kStepLimit;
    for (;;) {
        // Looked up again in each round, so a page that replaces the shown one while waiting is
        // the one read and answered.
        const auto page = shownPage(screens);
        if (!page || !page->webView()) {
            throw RunFailure(step, "no record page is shown: open a record first (tap a row of a record list)");
        }
        const auto shown = recordPage(waits, *page->webView());
        if (shown.value("shown", std::string()) == "yes") return *page->webView();
        // A missing id alone may mean that the page is still loading; only once the route has
        // ended does it mean another page.
        if (shown["id"].is_null() && pageRouted()) {
            throw RunFailure(step, "the page shown is no record's page: open a record first (tap a row of a record list)");
        }
        if (Clock::now() > deadline) {
            throw RunFailure(step, "the record page did not show its record within " +
                                       std::to_string(kStepLimit.count()) + " s");
        }
        waits.pause(step, "a moment for the page", std::chrono::milliseconds(200));
    }
}

bool pageRouted() {
    const auto runtime = runtimePlugin();
    const auto shown = runtime ? runtime->nolvarenNavigation()->lastViewController() : nullptr;
    // Without a plugin or a page there is no navigation to wait for, which counts as ended.
    return !shown || shown->navigationIsSucess().has_value();
}

bool homeShown(const WindowScreens& screens) {
    const auto tabs = screens.tabBar();
    const auto titles = screens.tabTitles();
    // The index is compared with the number of titles before it is used to read one.
    if (!tabs || tabs->selectedIndex() >= titles.size() || titles[tabs->selectedIndex()] != kOfflineTab) return false;
    const auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->selectedViewController());
    // More than one controller on the stack means that a screen was pushed over the home.
    if (navigation && navigation->viewControllers().size() > 1) return false;
    return screens.selectedScreenShown();
}

bool homeShownWithoutRows(const WindowScreens& screens) { return homeShown(screens) && !homeRowsNamed(screens.dump()); }

void popToTabRoot(RunWaits& waits, WindowScreens& screens) {
    const auto& window = screens.window();
    // The top controller can be the root itself, with nothing presented over it; that one must
    // stay.
    if (const auto top = window->topPresentedController(); top && top != window->rootViewController()) {
        top->dismiss(false);
    }
    if (const auto tabs = screens.tabBar()) {
        if (auto navigation =
                std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->selectedViewController())) {
            while (navigation->viewControllers().size() > 1) navigation->pop(false);
        }
    }
    waits.waitForScreen("back");
}

void waitForConnectivity(RunWaits& waits, WindowScreens& screens, const std::string& status) {
    signalNetworkChange();
    showHome(waits, screens, waits.stepName());
    // A status card that already says `status` ends this wait at its first check, whether or not
    // the signal has been handled.
    waits.waitFor("the home's status \"" + status + "\"", kStepLimit, [&] { return homeStatus(screens) == status; });
}

}  // namespace testsupport
