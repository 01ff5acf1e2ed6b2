// The page floor shared by the benchmarks: a bare web view (no bridge, no injected script, no scheme
// handler) that loads an HTML text under a base URL until its load event, i.e. until its document's
// ready state is "complete".
//
// Thread safety: main thread only, while `loop` lives.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace bench {

class BarePageView {
public:
    // A new view; waits on `loop` end with std::runtime_error after `limit`.
    BarePageView(platform::web::MainLoop& loop, std::chrono::milliseconds limit)
        : loop_(loop), limit_(limit), view_(std::make_shared<platform::web::WebView>()) {
        view_->addLoadObserver(loads_);
    }

    // Seconds to load `html` under `baseURL` until its load event: the engine's load-finished signal
    // trails the page's load event by tens of milliseconds, so the document's ready state is asked for
    // from the commit on, one evaluation at a time. Throws std::runtime_error when the load fails.
    double load(const std::string& html, const platform::foundation::URL& baseURL) {
        const int before = loads_->commits;
        const auto start = std::chrono::steady_clock::now();
        view_->loadHTML(html, baseURL);
        runUntil([&] { return loads_->commits > before || loads_->failed; });
        bool complete = false;
        while (!complete && !loads_->failed) complete = documentComplete();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (loads_->failed) throw std::runtime_error("the bare page failed to load: " + loads_->description);
        return seconds;
    }

private:
    // Counts the view's main-frame commits, and notes whether a load failed.
    class LoadCounter : public platform::web::MainFrameLoadObserver {
    public:
        void loadDidCommit(const std::string&) override { ++commits; }
        // A cancelled load is the previous one's, replaced by the next load before its finish signal came.
        void loadDidFail(const platform::web::LoadFailure& failure) override {
            if (failure.cancelled) return;
            failed = true;
            description = failure.description;
        }
        int commits = 0;
        bool failed = false;
        std::string description;
    };

    // Whether the view's current document has passed its load event.
    bool documentComplete() {
        std::optional<bool> complete;
        view_->evaluateScript("document.readyState === 'complete'", [&complete](auto result) {
            complete = result.isSuccess() && result.value() == platform::foundation::JSON(true);
        });
        runUntil([&] { return complete.has_value(); });
        return *complete;
    }

    void runUntil(const std::function<bool()>& predicate) {
        if (!loop_.runUntil(predicate, limit_)) throw std::runtime_error("the bare page: no answer in time");
    }

    platform::web::MainLoop& loop_;
    const std::chrono::milliseconds limit_;
    std::shared_ptr<platform::web::WebView> view_;
    std::shared_ptr<LoadCounter> loads_ = std::make_shared<LoadCounter>();
};

}  // namespace bench
