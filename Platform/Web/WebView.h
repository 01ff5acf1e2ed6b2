// One web page in a WebKitGTK web view: loads generated HTML under a base URL and evaluates scripts in
// the page.
//
// Each view has a web context of its own, keeps no website data on disk, draws in software and lives in
// an offscreen GTK window (it is never shown). GTK is set up when the first view is made, never earlier,
// so that programs that make no view need no display.
//
// Thread safety: made, used and destroyed on the main thread (MainQueue::isMainThread()). Completions
// are called on the main thread from the GLib default main context (see MainLoop), each exactly once.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Web/Export.h"
#include "Platform/Web/URLSchemeHandler.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::web {

class PLATFORM_WEB_EXPORT WebView {
public:
    // The script's completion value as JSON (null for undefined), or a WebViewError with the engine's
    // text when the script threw, did not parse or gave a value that cannot leave the page.
    using EvaluationCompletion = std::function<void(foundation::Result<foundation::JSON>)>;

    // Throws WebViewError when GTK cannot be set up (no display).
    // REQUIRES: on the main thread.
    WebView();
    // Closes the page; evaluations not answered yet complete with a WebViewError.
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Starts loading `html` as the page whose address is `baseURL` (its origin and the base of relative
    // URLs), replacing the current page.
    void loadHTML(const std::string& html, const foundation::URL& baseURL);

    // Evaluates `script` in the page's main frame and calls `completion` with its outcome.
    void evaluateScript(const std::string& script, EvaluationCompletion completion);

    // Serves the view's requests for URLs of `scheme` (lower case, not a scheme the engine serves itself
    // such as "https") by `handler`. The scheme counts as secure: https pages may use it without mixed-
    // content blocking. The view stops the tasks it started when it begins loading another document and
    // when it goes away. Register before loading the pages that use the scheme.
    // Throws std::invalid_argument when the view already has a handler for `scheme`.
    void setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler, const std::string& scheme);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::web
