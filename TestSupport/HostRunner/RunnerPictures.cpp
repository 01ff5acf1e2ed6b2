/*
 * Writes the run's pictures and, beside each, the window's dump. screenShot() chooses the way:
 * with a hybrid page that has a web view it goes to pageShot(), otherwise to shot(). pageShot()
 * sizes the page to the window, waits for that layout, takes the page's snapshot and has it drawn
 * into the window's picture; the order matters, since a snapshot taken earlier could show the old
 * layout.
 */
#include "TestSupport/HostRunner/RunnerPictures.h"

#include "Corvessa/Container/HybridViewController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunWaits.h"
#include "TestSupport/HostRunner/RunningApplication.h"
#include "TestSupport/HostRunner/TourOutput.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <fstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kWaitSlice{50};
// Pages are pictured at the window's width, two device pixels a point, as the window's picture is drawn.
constexpr double kPictureScale = 2;
// Bounds the whole wait and also each single answer, so a question asked just before the deadline
// can stretch the wait to nearly 10 s.
constexpr std::chrono::seconds kPageLayoutLimit{5};

// Runs the loop until the page reports `width` as its layout width (the page size takes a few turns), for
// at most a few seconds; a page that never does is pictured as it is.
void waitForPageWidth(RunWaits& waits, platform::web::WebView& view, int width) {
    const auto deadline = Clock::now() + kPageLayoutLimit;
    while (Clock::now() < deadline) {
        // A fresh answer for each question, shared with the callback, so a late one writes neither
        // into a later round's answer nor into freed memory.
        auto answer = std::make_shared<std::optional<std::string>>();
        view.evaluateScript(
            "String(window.innerWidth)", [answer](platform::foundation::Result<platform::foundation::JSON> result) {
                *answer = result.isSuccess() && result.value().is_string() ? result.value().get<std::string>() : "";
            });
        if (!waits.turnUntil([&] { return answer->has_value(); }, kPageLayoutLimit)) return;
        // The script answers text, so a width of 390 is compared as "390"; a failed script gives
        // the empty text, which matches no width and leads to another try.
        if (**answer == std::to_string(width)) return;
        // The condition never holds, so this only lets the loop run for one slice before asking
        // again.
        waits.turnUntil([] { return false; }, kWaitSlice);
    }
}

}  // namespace

void pageShot(RunWaits& waits, const WindowScreens& screens, platform::web::WebView& view,
              const platform::ui::View* holder, const std::string& name) {
    auto& output = waits.output();
    const auto size = screens.window()->bounds().size;
    view.setPageSize(static_cast<int>(size.width), static_cast<int>(size.height), kPictureScale);
    // Cut to a whole number just as for setPageSize(); a window 390.5 wide has to wait for 390.
    waitForPageWidth(waits, view, static_cast<int>(size.width));
    auto png = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::Data>>>();
    view.snapshot(platform::web::WebView::SnapshotCompletion(
        [png](platform::foundation::Result<platform::foundation::Data> result) { *png = std::move(result); }));
    waits.waitFor("the page's snapshot", kTabLimit, [&] { return png->has_value(); });
    if ((*png)->isFailure()) throw RunFailure(output.stepName(), (*png)->error()->description());
    const auto file = output.picturePath(name);
    if (holder) {
        try {
            screens.picture(file, holder, (*png)->value());
        } catch (const std::exception& error) {
            // A picture that cannot be written fails under "picture", while a missing snapshot
            // fails the open step.
            throw RunFailure("picture", error.what());
        }
    } else {
        // Without a holder there is no place in the window to draw into, so the snapshot's bytes
        // become the file as they are.
        std::ofstream(file, std::ios::binary) << (*png)->value();
    }
    output.dump(name, screens.dump());
    output.pictureWritten(name);
}

std::filesystem::path shot(RunWaits& waits, const WindowScreens& screens, const std::string& name) {
    auto& output = waits.output();
    const auto file = output.picturePath(name);
    try {
        screens.picture(file);
    } catch (const std::exception& error) {
        throw RunFailure("picture", error.what());
    }
    output.dump(name, screens.dump());
    output.pictureWritten(name);
    return file;
}

std::filesystem::path screenShot(RunWaits& waits, const WindowScreens& screens, const std::string& name) {
    const auto& window = screens.window();
    std::shared_ptr<corvessa::HybridViewController> page;
    // Goes from the topmost presented controller down through its presenters and stops at the
    // first hybrid page or at the root, so a page under another presented screen is still found.
    for (auto each = window->topPresentedController(); !page && each && each != window->rootViewController();
         each = each->presentingViewController()) {
        page = hybridPageIn(each);
    }
    if (!page) page = shownPage(screens);
    const auto view = page ? page->webView() : nullptr;
    // A hybrid page without a web view has nothing to snapshot, so the window is drawn as it is.
    if (!view) return shot(waits, screens, name);
    pageShot(waits, screens, *view, page->view().get(), name);
    return waits.output().picturePath(name);
}

}  // namespace testsupport
