/*
 * Runs pages generated by HTMLBootstrapper in a real web view and checks what their scripts did.
 * generatedPage builds the HTML from in-memory caches, and PageFixture loads it and turns the main
 * loop until script evaluations answer. The page's scripts record their progress in globals on
 * window, which the tests read back as JSON. Since loading is asynchronous, a test first loads,
 * then waits for a condition, and only then compares values.
 */
#include "Corvessa/Bootstrap/HostEnvironment.h"
#include "Corvessa/Bootstrap/WebViewZoom.h"
#include "Corvessa/Bootstrappers/HTMLBootstrapper.h"
#include "Corvessa/Tests/BootstrapperTestSupport.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::web::MainLoop;
using platform::web::WebView;
using testing::BootstrapCaches;
using testing::bootstrapManifest;
using testing::cssResource;
using testing::jsResource;
using testing::moduleDefinition;
using namespace std::chrono_literals;

// The page's origin, and therefore what 'self' means in its content security policy.
const URL kBaseURL = *URL::fromString("https://app.example.test/");

// A page and the loop that drives it; `valueOf` and `waitFor` evaluate expressions in the page.
class PageFixture {
public:
    void load(const std::string& html) { view.loadHTML(html, kBaseURL); }

    Result<JSON> evaluate(const std::string& script) {
        std::optional<Result<JSON>> result;
        view.evaluateScript(script, [&](Result<JSON> outcome) { result.emplace(std::move(outcome)); });
        // The answer arrives through the loop, so the loop has to run here. After 30 seconds
        // without one, the test is marked failed and a failure with a null error is returned,
        // which valueOf prints as "no answer".
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 30s)) << script;
        return result ? std::move(*result) : Result<JSON>::failure(nullptr);
    }

    JSON valueOf(const std::string& expression) {
        auto result = evaluate(expression);
        EXPECT_TRUE(result.isSuccess()) << expression << ": "
                                        << (result.error() ? result.error()->description() : "no answer");
        // A failed evaluation becomes a default JSON value, so the test goes on to its comparison
        // instead of reading a missing result.
        return result.isSuccess() ? result.value() : JSON();
    }

    // Polls `condition` until it is true in the page; false after the limit.
    bool waitFor(const std::string& condition) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Boolean() reduces any outcome to true or false, so an undefined global reads as
            // false. An expression that throws counts as "not yet" and is tried again.
            auto result = evaluate("Boolean(" + condition + ")");
            if (result.isSuccess() && result.value() == JSON(true)) return true;
            // The condition is never met, so this simply runs the loop for 20 ms and gives the
            // page time to progress between polls.
            loop.runUntil([] { return false; }, 20ms);
        }
        return false;
    }

    // Declared before the view so that it is built first and destroyed last.
    MainLoop loop;
    WebView view;
};

// The page's pieces: two scripts (one holding a closing script tag in a string), a style sheet, a
// module with a dependency that adds an https image of the instance after the load event, and a policy
// that allows images from the instance and, once rewritten, from the "nativeimage" scheme.
std::string generatedPage(HTMLBootstrapper::OfflineImageMode mode) {
    BootstrapCaches caches;
    // first.js must run before everything else: it creates the arrays the other scripts push into
    // and installs the violation listener. An HTML parser ends an inline script at a closing
    // script tag even inside a string, which is what second.js puts to the test.
    caches.resources = {
        {"first.js",
         "window.ran = ['first.js']; window.violations = []; window.imageErrors = [];"
         "document.addEventListener('securitypolicyviolation', e => window.violations.push(e.blockedURI));"},
        {"page.css", "main { display: flex; }"},
        {"second.js", "window.ran.push('second.js'); window.closingTag = '</script>';"},
    };
    // app/dep is listed first, yet the test below expects app/boot to run before it. The image
    // waits for the load event, and the fetch goes to a foreign host to provoke a refusal; its
    // catch keeps the rejection from going unhandled.
    caches.modules = {{"app/boot",
                       {moduleDefinition("app/dep", "window.ran.push('app/dep');"),
                        moduleDefinition("app/boot", R"JS(window.ran.push('app/boot');
window.addEventListener('load', () => {
  const image = document.createElement('img');
  image.id = 'logo';
  image.addEventListener('error', () => window.imageErrors.push(image.src));
  image.src = 'https://app.example.test/logo.png';
  document.querySelector('main').appendChild(image);
  fetch('https://elsewhere.example.test/data').catch(() => {});
});)JS")}}};
    auto manifest =
        bootstrapManifest({jsResource("first.js"), cssResource("page.css"), jsResource("second.js")}, "app/boot");
    // There is no connect-src, so the fetch falls back to default-src 'self' and is refused. The
    // img-src given here does not name the "nativeimage" scheme.
    manifest.meta = std::vector<MetaTag>{
        {"Content-Security-Policy", std::nullopt,
         "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self'"}};
    HTMLBootstrapper bootstrapper("1.0.0", "n0nce", caches.resourceProvider(), caches.moduleProvider(), mode, false,
                                  false);
    // Has to run before the HTML is read from the bootstrapper on the next line.
    HostEnvironment::webView().bootstrap(bootstrapper, manifest, kBaseURL);
    return bootstrapper.generatedHTML();
}

TEST(GeneratedPageWebTests, EveryScriptRunsAndHttpsImagesTurnNativeWithoutPolicyViolation) {
    // Both ways of rewriting images must give the same result; each gets a new page, so the
    // globals start afresh.
    for (auto mode :
         {HTMLBootstrapper::OfflineImageMode::domWatcher, HTMLBootstrapper::OfflineImageMode::imagePrototypeHook}) {
        SCOPED_TRACE(static_cast<int>(mode));
        PageFixture page;
        page.load(generatedPage(mode));

        // The image's failure to load is the signal awaited here: its error handler records the
        // address after rewriting. The first operand covers polls made before first.js has run.
        ASSERT_TRUE(page.waitFor("window.imageErrors && window.imageErrors.some(s => s.startsWith('nativeimage:'))"));
        EXPECT_EQ(page.valueOf("window.ran"), JSON::parse(R"(["first.js", "second.js", "app/boot", "app/dep"])"));
        EXPECT_EQ(page.valueOf("window.closingTag"), "</script>");
        EXPECT_EQ(page.valueOf("window.useFetchPolyfill"), true);
        EXPECT_EQ(page.valueOf("Array.from(document.scripts).filter(s => s.nonce === 'n0nce').length"), 4);
        EXPECT_EQ(page.valueOf("getComputedStyle(document.querySelector('main')).display"), "flex");
        EXPECT_EQ(page.valueOf("document.getElementById('logo').src"), "nativeimage://app.example.test/logo.png");
        // The policy is in force (the request to another host was refused), and it let the rewritten
        // image through.
        ASSERT_TRUE(page.waitFor("window.violations.length > 0"));
        // Exactly one entry is expected; a refused image would add its own address to the list.
        EXPECT_EQ(page.valueOf("window.violations"), JSON::parse(R"(["https://elsewhere.example.test/data"])"));
    }
}

TEST(GeneratedPageWebTests, EnableZoomDropsTheMaximumScaleAndLogsAFailure) {
    PageFixture page;
    page.load(generatedPage(HTMLBootstrapper::OfflineImageMode::none));
    // Four entries mean both scripts and both modules have run.
    ASSERT_TRUE(page.waitFor("window.ran && window.ran.length === 4 && document.readyState === 'complete'"));
    EXPECT_EQ(page.valueOf("document.getElementsByName('viewport')[0].content"),
              "width=device-width, initial-scale=1, maximum-scale=1");

    // Created after the page has loaded, so that the lines checked below come from enableZoom.
    testing::LogRecorder recorder;
    enableZoom(page.view);
    // The change is made by a script in the page, so the test polls for it rather than reading it
    // at once.
    EXPECT_TRUE(
        page.waitFor("document.getElementsByName('viewport')[0].content === "
                     "'width=device-width, initial-scale=1'"));
    EXPECT_EQ(recorder.lines(), std::vector<std::string>{});

    // The script declares its variable at the top level, so running it again in the same page fails.
    enableZoom(page.view);
    ASSERT_TRUE(page.loop.runUntil([&] { return !recorder.lines().empty(); }, 30s));
    auto entries = recorder.entries();
    // Stops the test on a wrong count, since the first entry is indexed next.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, LogLevel::error);
    // rfind with position 0 can only match at the start, which makes this a prefix test. The rest
    // of the text is left open and printed on a mismatch.
    EXPECT_EQ(entries[0].first.rfind("\u26A1\uFE0F\U0001F4A5[VSDK] error when enabling zoom: ", 0), 0u)
        << entries[0].first;
}

}  // namespace
}  // namespace corvessa
