#include "TestSupport/HostRunner/RunnerPictures.h"

#include "Corvessa/Container/HybridViewController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunnerNavigation.h"
#include "TestSupport/HostRunner/RunningApplication.h"

#include <fstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kWaitSlice{50};
// Pages are pictured at the window's width, two device pixels a point, as the window's picture is drawn.
constexpr double kPictureScale = 2;
constexpr std::chrono::seconds kPageLayoutLimit{5};

// Runs the loop until the page reports `width` as its layout width (the page size takes a few turns), for
// at most a few seconds; a page that never does is pictured as it is.
void waitForPageWidth(RunnerState& state, platform::web::WebView& view, int width) {
    auto& loop = state.loop;
    const auto deadline = Clock::now() + kPageLayoutLimit;
    while (Clock::now() < deadline) {
        auto answer = std::make_shared<std::optional<std::string>>();
        view.evaluateScript(
            "String(window.innerWidth)", [answer](platform::foundation::Result<platform::foundation::JSON> result) {
                *answer = result.isSuccess() && result.value().is_string() ? result.value().get<std::string>() : "";
            });
        if (!loop->runUntil([&] { return answer->has_value(); }, kPageLayoutLimit)) return;
        if (**answer == std::to_string(width)) return;
        loop->runUntil([] { return false; }, kWaitSlice);
    }
}

}  // namespace

void pageShot(RunnerState& state, platform::web::WebView& view, const platform::ui::View* holder,
              const std::string& name) {
    auto& screens = state.screens;
    auto& output = state.output;
    const auto size = screens->window()->bounds().size;
    view.setPageSize(static_cast<int>(size.width), static_cast<int>(size.height), kPictureScale);
    waitForPageWidth(state, view, static_cast<int>(size.width));
    auto png = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::Data>>>();
    view.snapshot(platform::web::WebView::SnapshotCompletion(
        [png](platform::foundation::Result<platform::foundation::Data> result) { *png = std::move(result); }));
    state.waitFor("the page's snapshot", kTabLimit, [&] { return png->has_value(); });
    if ((*png)->isFailure()) throw RunFailure(output.stepName(), (*png)->error()->description());
    const auto file = output.picturePath(name);
    if (holder) {
        try {
            screens->picture(file, holder, (*png)->value());
        } catch (const std::exception& error) {
            throw RunFailure("picture", error.what());
        }
    } else {
        std::ofstream(file, std::ios::binary) << (*png)->value();
    }
    output.dump(name, screens->dump());
    output.pictureWritten(name);
}

std::filesystem::path shot(RunnerState& state, const std::string& name) {
    auto& screens = state.screens;
    auto& output = state.output;
    const auto file = output.picturePath(name);
    try {
        screens->picture(file);
    } catch (const std::exception& error) {
        throw RunFailure("picture", error.what());
    }
    output.dump(name, screens->dump());
    output.pictureWritten(name);
    return file;
}

std::filesystem::path screenShot(RunnerState& state, const std::string& name) {
    const auto& window = state.screens->window();
    std::shared_ptr<corvessa::HybridViewController> page;
    for (auto each = window->topPresentedController(); !page && each && each != window->rootViewController();
         each = each->presentingViewController()) {
        page = hybridPageIn(each);
    }
    if (!page) page = shownPage(state);
    const auto view = page ? page->webView() : nullptr;
    if (!view) return shot(state, name);
    pageShot(state, *view, page->view().get(), name);
    return state.output.picturePath(name);
}

}  // namespace testsupport
