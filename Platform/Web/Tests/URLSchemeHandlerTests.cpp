// URL scheme handlers in a WebKitGTK view: an <img> of the scheme shows the handler's bytes, a failed or
// dropped task gives a load error, and a new document stops the tasks of the old one.
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/URLSchemeHandler.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/TestImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform::web {
namespace {

using foundation::JSON;
using foundation::URL;
using namespace std::chrono_literals;

// Hands each task to `onStart` and records the stopped ones.
class ScriptedHandler : public URLSchemeHandler {
public:
    explicit ScriptedHandler(std::function<void(std::shared_ptr<URLSchemeTask>)> onStart)
        : onStart_(std::move(onStart)) {}

    // Keeps a reference in `started` before the script gets its own, so a task outlives an
    // `onStart` that ignores it and is let go only once `started` is cleared.
    void start(std::shared_ptr<URLSchemeTask> task) override {
        started.push_back(task);
        onStart_(std::move(task));
    }
    void stop(const std::shared_ptr<URLSchemeTask>& task) override { stopped.push_back(task); }

    std::vector<std::shared_ptr<URLSchemeTask>> started;
    std::vector<std::shared_ptr<URLSchemeTask>> stopped;

private:
    std::function<void(std::shared_ptr<URLSchemeTask>)> onStart_;
};

// A page whose one image is `source`; `window.imageState` becomes "WxH" on load or "error".
std::string imagePage(const std::string& source) {
    return "<html><body><img id=\"image\" src=\"" + source +
           "\" onload=\"window.imageState = this.naturalWidth + 'x' + this.naturalHeight\""
           " onerror=\"window.imageState = 'error'\"></body></html>";
}

// The page's `window.imageState` once it has one, or null after 30 s.
JSON awaitImageState(MainLoop& loop, WebView& view) {
    JSON state;
    loop.runUntil(
        [&] {
            // The script's answer arrives through the main context, so the predicate runs the loop
            // itself, nested in the outer run, until this one answer is in.
            bool answered = false;
            view.evaluateScript("window.imageState", [&](foundation::Result<JSON> result) {
                if (result.isSuccess()) state = result.value();
                answered = true;
            });
            loop.runUntil([&] { return answered; }, 10s);
            // Until an image event has fired the variable is not a string, and the outer run asks
            // again.
            return state.is_string();
        },
        30s);
    return state;
}

// An https page: the scheme is registered as secure, so its images are not mixed content here.
const URL kPageURL = *URL::fromString("https://app.example.test/page/");

TEST(URLSchemeHandlerTests, ImageOfTheSchemeShowsTheBytesTheHandlerAnswers) {
    MainLoop loop;
    WebView view;
    auto handler = std::make_shared<ScriptedHandler>([](std::shared_ptr<URLSchemeTask> task) {
        // Answered from another thread, as a handler whose source downloads would.
        std::thread([task] { task->finish(testsupport::kTwoByThreePNG, "image/png"); }).detach();
    });
    view.setURLSchemeHandler(handler, "testimage");
    view.loadHTML(imagePage("testimage://images.example.test/logo.png?size=2"), kPageURL);
    // Width 2 by height 3, the natural size of the image the handler's thread answered with.
    EXPECT_EQ(awaitImageState(loop, view), "2x3");
    ASSERT_EQ(handler->started.size(), 1u);
    // The handler sees the whole address, the query included.
    EXPECT_EQ(handler->started[0]->requestURL()->absoluteString(), "testimage://images.example.test/logo.png?size=2");
    // A task answered in time is not reported as stopped.
    EXPECT_TRUE(handler->stopped.empty());
}

// Each way of not giving an image must end in the page's onerror, so that the page is not left
// waiting.
TEST(URLSchemeHandlerTests, FailedDroppedAndNonImageAnswersGiveTheImageAnError) {
    struct Case {
        std::string name;
        std::function<void(std::shared_ptr<URLSchemeTask>)> onStart;
    };
    const std::vector<Case> cases{
        {"failed", [](auto task) { task->fail(foundation::GenericError("no such image")); }},
        {"dropped", [](auto) {}},
        {"not an image", [](auto task) { task->finish("<html></html>", "text/html"); }},
    };
    MainLoop loop;
    for (const auto& c : cases) {
        // A new view for each case, since a view refuses a second handler for the same scheme.
        WebView view;
        auto handler = std::make_shared<ScriptedHandler>(c.onStart);
        view.setURLSchemeHandler(handler, "testimage");
        view.loadHTML(imagePage("testimage://images.example.test/missing.png"), kPageURL);
        if (c.name == "dropped") {
            // The task must have arrived before the clear, which would otherwise remove nothing
            // and leave the later task referenced.
            ASSERT_TRUE(loop.runUntil([&] { return !handler->started.empty(); }, 30s));
            handler->started.clear();  // the last reference: the task is let go unanswered
        }
        EXPECT_EQ(awaitImageState(loop, view), "error") << c.name;
    }
}

// The handler does not answer, so the first page's image is still loading when the second page
// replaces it.
TEST(URLSchemeHandlerTests, NewDocumentStopsOpenTasksAndDropsTheirLateAnswers) {
    MainLoop loop;
    WebView view;
    auto handler = std::make_shared<ScriptedHandler>([](auto) {});
    view.setURLSchemeHandler(handler, "testimage");
    view.loadHTML(imagePage("testimage://images.example.test/slow.png"), kPageURL);
    ASSERT_TRUE(loop.runUntil([&] { return !handler->started.empty(); }, 30s));
    auto slow = handler->started[0];
    EXPECT_FALSE(slow->isStopped());

    view.loadHTML(imagePage("data:image/png;base64,iVBORw0KGgo="), kPageURL);
    // Waits, as the stop need not have come by the time loadHTML() returns.
    ASSERT_TRUE(loop.runUntil([&] { return !handler->stopped.empty(); }, 30s));
    // The handler is told of the stop with the same task object it was started with, so it can
    // match the two by pointer.
    EXPECT_EQ(handler->stopped[0], slow);
    EXPECT_TRUE(slow->isStopped());
    slow->finish(testsupport::kTwoByThreePNG, "image/png");  // dropped: the task was stopped
    EXPECT_EQ(awaitImageState(loop, view), "error");         // the new page's own broken image
    // The data: image does not go through the handler, so the old page's task is still the only
    // one.
    EXPECT_EQ(handler->started.size(), 1u);
}

TEST(URLSchemeHandlerTests, ClosingTheViewStopsOpenTasks) {
    MainLoop loop;
    auto handler = std::make_shared<ScriptedHandler>([](auto) {});
    {
        WebView view;
        view.setURLSchemeHandler(handler, "testimage");
        view.loadHTML(imagePage("testimage://images.example.test/slow.png"), kPageURL);
        ASSERT_TRUE(loop.runUntil([&] { return !handler->started.empty(); }, 30s));
    }
    // Checked without running the loop: the handler has been told by the time the view's
    // destructor returns.
    ASSERT_EQ(handler->stopped.size(), 1u);
    EXPECT_TRUE(handler->started[0]->isStopped());
    handler->started[0]->fail(foundation::GenericError("late"));
    // A condition that never holds runs the loop for the full 100 ms, so work the late answer may
    // have queued runs with the view gone.
    loop.runUntil([] { return false; }, 100ms);
}

TEST(URLSchemeHandlerTests, SecondHandlerForTheSameSchemeIsRefused) {
    MainLoop loop;
    WebView view;
    view.setURLSchemeHandler(std::make_shared<ScriptedHandler>([](auto) {}), "testimage");
    // The refusal is for the scheme, not the view: the same view then takes another handler under
    // another scheme.
    EXPECT_THROW(view.setURLSchemeHandler(std::make_shared<ScriptedHandler>([](auto) {}), "testimage"),
                 std::invalid_argument);
    EXPECT_NO_THROW(view.setURLSchemeHandler(std::make_shared<ScriptedHandler>([](auto) {}), "otherimage"));
}

}  // namespace
}  // namespace platform::web
