// Helpers for web view tests: run a script or load a page and drive the main loop until it has answered.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::web::testing {

inline constexpr std::chrono::seconds kSafetyLimit{30};

// Evaluates `script` and runs the loop until it has answered.
inline foundation::Result<foundation::JSON> runScript(MainLoop& loop, WebView& view, const std::string& script) {
    std::optional<foundation::Result<foundation::JSON>> result;
    view.evaluateScript(script,
                        [&](foundation::Result<foundation::JSON> outcome) { result.emplace(std::move(outcome)); });
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, kSafetyLimit)) << script;
    return result ? std::move(*result) : foundation::Result<foundation::JSON>::failure(nullptr);
}

// Calls an async function body with named arguments and runs the loop until it has answered.
inline foundation::Result<foundation::JSON> runAsyncFunction(MainLoop& loop, WebView& view, const std::string& body,
                                                             const foundation::JSON& arguments) {
    std::optional<foundation::Result<foundation::JSON>> result;
    view.callAsyncJavaScriptFunction(
        body, arguments, [&](foundation::Result<foundation::JSON> outcome) { result.emplace(std::move(outcome)); });
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, kSafetyLimit)) << body;
    return result ? std::move(*result) : foundation::Result<foundation::JSON>::failure(nullptr);
}

// Records every main-frame load event as "start <url>", "commit <url>", "finish <url>" or
// "fail <url> <cancelled|failed>: <description>".
class RecordingLoadObserver : public MainFrameLoadObserver {
public:
    void loadDidStart(const std::string& url) override { events.push_back("start " + url); }
    void loadDidCommit(const std::string& url) override { events.push_back("commit " + url); }
    void loadDidFinish(const std::string& url) override { events.push_back("finish " + url); }
    void loadDidFail(const LoadFailure& failure) override {
        failures.push_back(failure);
        events.push_back("fail " + failure.urlText + (failure.cancelled ? " cancelled" : " failed"));
    }

    // True once the last load ended: a failed load also ends with "finish".
    bool finished() const { return !events.empty() && events.back().starts_with("finish "); }

    std::vector<std::string> events;
    std::vector<LoadFailure> failures;
};

// Loads `html` under `baseURL` and runs the loop until the load has finished.
inline void loadPage(MainLoop& loop, WebView& view, const std::string& html, const std::string& baseURL) {
    auto observer = std::make_shared<RecordingLoadObserver>();
    view.addLoadObserver(observer);
    view.loadHTML(html, *foundation::URL::fromString(baseURL));
    ASSERT_TRUE(loop.runUntil([&] { return observer->finished(); }, kSafetyLimit)) << baseURL;
}

}  // namespace platform::web::testing
