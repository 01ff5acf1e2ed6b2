#include "TestSupport/HostRunner/RunnerState.h"

#include "Corvessa/Container/HybridViewController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <fstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kWaitSlice{50};
// Pages are pictured at the window's width, two device pixels a point, as the window's picture is drawn.
constexpr double kPictureScale = 2;
constexpr std::chrono::seconds kPageLayoutLimit{5};

}  // namespace

void EntryRunner::State::pageShot(platform::web::WebView& view, const platform::ui::View* holder,
                                  const std::string& name) {
    const auto size = screens->window()->bounds().size;
    view.setPageSize(static_cast<int>(size.width), static_cast<int>(size.height), kPictureScale);
    waitForPageWidth(view, static_cast<int>(size.width));
    auto png = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::Data>>>();
    view.snapshot(platform::web::WebView::SnapshotCompletion(
        [png](platform::foundation::Result<platform::foundation::Data> result) { *png = std::move(result); }));
    waitFor("the page's snapshot", kTabLimit, [&] { return png->has_value(); });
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

void EntryRunner::State::waitForPageWidth(platform::web::WebView& view, int width) {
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

std::filesystem::path EntryRunner::State::shot(const std::string& name) {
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

std::filesystem::path EntryRunner::State::screenShot(const std::string& name) {
    const auto& window = screens->window();
    std::shared_ptr<corvessa::HybridViewController> page;
    for (auto each = window->topPresentedController(); !page && each && each != window->rootViewController();
         each = each->presentingViewController()) {
        page = hybridPageIn(each);
    }
    if (!page) page = shownPage();
    const auto view = page ? page->webView() : nullptr;
    if (!view) return shot(name);
    pageShot(*view, page->view().get(), name);
    return output.picturePath(name);
}

}  // namespace testsupport
