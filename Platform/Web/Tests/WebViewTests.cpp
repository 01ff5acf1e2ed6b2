/*
 * Exercises the web view with the real engine: script results and errors, page loads, snapshots,
 * page sizes, and calls still pending when the view is destroyed. The tests start an asynchronous
 * call and turn the main loop until the completion has stored its answer in a local variable.
 * Completions capture those locals by reference, so the locals have to outlive the wait. Where an
 * answer must come exactly once, the test turns the loop a little longer and expects no second
 * call.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "Platform/Web/WebViewError.h"
#include "Platform/Web/Tests/WebViewTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>

namespace platform::web {
namespace {

using foundation::JSON;
using foundation::Result;
using foundation::URL;
using namespace std::chrono_literals;

// Evaluates `script` and runs the loop until it has answered.
Result<JSON> evaluate(MainLoop& loop, WebView& view, const std::string& script) {
    // Empty means not answered yet, which keeps a missing answer apart from a failure.
    std::optional<Result<JSON>> result;
    view.evaluateScript(script, [&](Result<JSON> outcome) { result.emplace(std::move(outcome)); });
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 30s)) << script;
    // EXPECT_TRUE does not leave the function, so after a timeout the caller gets a failure with a
    // null error.
    return result ? std::move(*result) : Result<JSON>::failure(nullptr);
}

TEST(WebViewTests, EvaluationGivesTheValueAsJSON) {
    MainLoop loop;
    WebView view;
    struct Case {
        std::string script;
        JSON value;
    };
    // The last case has no JSON text at all: the view answers undefined with a null JSON value and
    // not with an error.
    const std::vector<Case> cases{
        {"1 + 1", JSON(2)},
        {"'text'", JSON("text")},
        {"({a: [1, 'x', null], b: true})", JSON::parse(R"({"a": [1, "x", null], "b": true})")},
        {"undefined", JSON()},
    };
    for (const auto& testCase : cases) {
        auto result = evaluate(loop, view, testCase.script);
        ASSERT_TRUE(result.isSuccess()) << testCase.script << ": " << result.error()->description();
        EXPECT_EQ(result.value(), testCase.value) << testCase.script;
    }
}

TEST(WebViewTests, FailingScriptsGiveTheEnginesText) {
    MainLoop loop;
    WebView view;
    struct Case {
        std::string script;
        std::string text;
    };
    // The first script fails while running, the second while being parsed; both must arrive as a
    // failed result. The texts are searched for as parts, so the engine may add words around them.
    const std::vector<Case> cases{
        {"throw new TypeError('bad')", "TypeError: bad"},
        {"let = ;", "SyntaxError"},
    };
    for (const auto& testCase : cases) {
        auto result = evaluate(loop, view, testCase.script);
        ASSERT_TRUE(result.isFailure()) << testCase.script;
        ASSERT_NE(dynamic_cast<const WebViewError*>(result.error().get()), nullptr);
        EXPECT_NE(result.error()->description().find(testCase.text), std::string::npos)
            << result.error()->description();
    }
}

TEST(WebViewTests, LoadedPageHasTheBaseURLAndRunsItsScripts) {
    MainLoop loop;
    WebView view;
    view.loadHTML("<html><body><script>window.loaded = document.baseURI;</script></body></html>",
                  *URL::fromString("https://app.example.test/base/"));
    JSON loaded;
    // loadHTML returns before the page exists, so the condition asks again until the page's script
    // has set the variable. A failed evaluation and an undefined variable both become null, which
    // is not a string, and the wait goes on. The condition itself turns the loop through
    // evaluate(), so the loop runs nested here.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            auto result = evaluate(loop, view, "window.loaded");
            loaded = result.isSuccess() ? result.value() : JSON();
            return loaded.is_string();
        },
        30s));
    EXPECT_EQ(loaded, "https://app.example.test/base/");
    EXPECT_EQ(evaluate(loop, view, "location.origin").get(), "https://app.example.test");
}

TEST(WebViewTests, EvaluationStillRunningWhenTheViewGoesCompletesWithAnError) {
    MainLoop loop;
    int calls = 0;
    // Declared outside the block because the completion writes to it after the view is gone.
    std::optional<Result<JSON>> result;
    {
        WebView view;
        // The script keeps the page busy for 300 ms while the block ends at once, so the view is
        // destroyed with the evaluation unanswered.
        view.evaluateScript("const start = Date.now(); while (Date.now() - start < 300) {}", [&](Result<JSON> outcome) {
            ++calls;
            result.emplace(std::move(outcome));
        });
    }
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }, 30s));
    EXPECT_TRUE(result->isFailure());
    // The condition should stay false, so this waits the whole 200 ms to give a second answer time
    // to show up.
    EXPECT_FALSE(loop.runUntil([&] { return calls > 1; }, 200ms));
}

// Takes a snapshot and runs the loop until it has answered; counts the answers in `calls`.
std::optional<Result<foundation::Data>> snapshotOf(MainLoop& loop, WebView& view, int& calls) {
    std::optional<Result<foundation::Data>> result;
    view.snapshot(WebView::SnapshotCompletion([&](Result<foundation::Data> outcome) {
        // The picture is encoded on another thread, so this checks that the answer has come back
        // to the main one.
        EXPECT_TRUE(dispatch::MainQueue::isMainThread());
        ++calls;
        result.emplace(std::move(outcome));
    }));
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 30s));
    return result;
}

// The engine's widget of the one web view alive, found among the toplevel windows.
GtkWidget* engineWidget() {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        // The view is the direct child of its offscreen window. With several views alive the last
        // one in the list would win.
        if (child && WEBKIT_IS_WEB_VIEW(child)) found = child;
    }
    // The caller owns the list but not the windows in it, so only the list is freed.
    g_list_free(windows);
    return found;
}

// The big-endian 32-bit number at `offset` of `bytes`.
std::uint32_t bigEndianAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // The bytes 00 00 04 00 become 0x400, which is 1024. Without the cast to unsigned char, a byte
    // from 0x80 up could be sign-extended and overwrite the higher bits. at() throws when the
    // bytes end too early.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

TEST(WebViewTests, SnapshotGivesThePNGOfTheViewAsDrawn) {
    MainLoop loop;
    WebView view;
    testing::loadPage(loop, view, "<body style='background:#C03020'>shown</body>", "https://example.test/");
    int calls = 0;
    auto result = snapshotOf(loop, view, calls);
    ASSERT_TRUE(result && result->isSuccess()) << (result && result->error() ? result->error()->description() : "");
    const auto& png = result->value();
    // A PNG begins with an 8-byte signature and the IHDR chunk: length at 8, type at 12, width at
    // 16, height at 20, and the checksum ending at byte 33. More than 33 bytes means that the
    // reads below stay inside the data.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndianAt(png, 16), 1024u);  // the view's offscreen window
    EXPECT_EQ(bigEndianAt(png, 20), 768u);
    EXPECT_FALSE(loop.runUntil([&] { return calls > 1; }, 200ms));
}

// The view's window is never shown: drawing it copies nothing of the page (the engine's copy waits on the main
// thread for a page process that is still starting).
TEST(WebViewTests, DrawingTheHiddenWindowCopiesNothingOfThePage) {
    MainLoop loop;
    WebView view;
    testing::loadPage(loop, view, "<body style='background:#C03020'>shown</body>", "https://example.test/");
    int calls = 0;
    // Waiting for a snapshot first makes sure that the page has something drawn which could be
    // copied.
    ASSERT_TRUE(snapshotOf(loop, view, calls));
    GtkWidget* widget = engineWidget();
    ASSERT_NE(widget, nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* context = cairo_create(surface);
    gtk_widget_draw(widget, context);
    cairo_destroy(context);
    // Cairo wants pending drawing flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    // This is row 32, column 32 of a surface 64 pixels wide, index 2080. A new ARGB32 surface
    // starts as all zeros, so zero means that nothing was painted there.
    EXPECT_EQ(pixel[32 * 64 + 32], 0u) << "the page's background was copied into the window";
    cairo_surface_destroy(surface);
}

TEST(WebViewTests, APageSizeLaysThePageOutAtAPhonesWidthAndDrawsItAtTheZoom) {
    MainLoop loop;
    WebView view;
    // The picture should be 390 × 2 = 780 by 300 × 2 = 600 pixels, while the page still measures
    // 390 wide.
    view.setPageSize(390, 300, 2);
    testing::loadPage(loop, view, "<body style='margin:0'>shown</body>", "https://example.test/");
    // The new size reaches the page on a later turn of the loop.
    std::optional<std::string> width;
    for (int attempt = 0; attempt < 100 && width != "390"; ++attempt) {
        width.reset();
        view.evaluateScript("String(window.innerWidth)", [&](Result<foundation::JSON> result) {
            width = result.isSuccess() && result.value().is_string() ? result.value().get<std::string>() : "none";
        });
        ASSERT_TRUE(loop.runUntil([&] { return width.has_value(); }, 30s));
        // The condition is never true, so this just turns the loop for 20 ms before the next of at
        // most 100 attempts.
        if (width != "390") loop.runUntil([] { return false; }, 20ms);
    }
    EXPECT_EQ(width, "390") << "laid out 390 CSS pixels wide";
    int calls = 0;
    auto result = snapshotOf(loop, view, calls);
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(bigEndianAt(result->value(), 16), 780u) << "two device pixels a CSS pixel";
    EXPECT_EQ(bigEndianAt(result->value(), 20), 600u);
    EXPECT_THROW(view.setPageSize(0, 300), std::invalid_argument);
}

TEST(WebViewTests, SnapshotOfAViewClosedBeforeItIsDrawnCompletesOnceWithAnError) {
    MainLoop loop;
    int calls = 0;
    std::optional<Result<foundation::Data>> result;
    {
        WebView view;
        // The view goes at the end of this block, before the loop has turned, so its destructor
        // cancels the snapshot.
        view.snapshot(WebView::SnapshotCompletion([&](Result<foundation::Data> outcome) {
            ++calls;
            result.emplace(std::move(outcome));
        }));
    }
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }, 30s));
    EXPECT_TRUE(result->isFailure());
    EXPECT_FALSE(loop.runUntil([&] { return calls > 1; }, 200ms));
}

}  // namespace
}  // namespace platform::web
