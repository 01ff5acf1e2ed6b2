// One web page in a WebKitGTK web view: loads generated HTML under a base URL and evaluates scripts in
// the page.
// It also carries what a hybrid container needs of its view: a replaceable navigation policy delegate,
// main-frame load observers, script message handlers with reply (limited to one origin), async function
// calls with their arguments passed as values, top-frame user scripts, the user agent and the trust of
// one certificate for one host.
//
// Each view has a web context of its own, keeps no website data on disk, draws in software and lives in
// an offscreen GTK window (it is never shown). GTK is set up when the first view is made, never earlier,
// so that programs that make no view need no display.
//
// Thread safety: made, used and destroyed on the main thread (MainQueue::isMainThread()). Completions
// are called on the main thread from the GLib default main context (see MainLoop), each exactly once.
#pragma once

#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Web/Export.h"
#include "Platform/Web/URLSchemeHandler.h"
#include "Platform/Web/MainFrameLoadObserver.h"
#include "Platform/Web/NavigationPolicyDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::web {

class PLATFORM_WEB_EXPORT WebView {
public:
    // The script's completion value as JSON (null for undefined), or a WebViewError with the engine's
    // text when the script threw, did not parse or gave a value that cannot leave the page.
    using EvaluationCompletion = std::function<void(foundation::Result<foundation::JSON>)>;
    // The answer to one script message: a value the page's promise resolves with, or an error whose
    // description it rejects with. May be called from any thread; it reaches the page on the main
    // thread. Let go without a call, it rejects the page's promise ("The message was not answered.").
    using ScriptMessageReply = dispatch::OnceCallback<void(foundation::Result<foundation::JSON>)>;
    // Receives a message the page posted (as JSON) and its reply, on the main thread.
    using ScriptMessageHandler = std::function<void(foundation::JSON message, ScriptMessageReply reply)>;
    // The PNG bytes of the view as drawn, or a WebViewError.
    using SnapshotCompletion = dispatch::OnceCallback<void(foundation::Result<foundation::Data>)>;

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

    // Starts loading `url` in the main frame, replacing the current page.
    void load(const foundation::URL& url);

    // Calls `body` as the body of an async function in the main frame's page, with the members of
    // `arguments` (a JSON object) as its named parameters, passed as values: texts, numbers and objects
    // of those, which is what the engine takes (a boolean, array or null completes with a WebViewError;
    // pass such values as JSON text and parse them in the body). A returned
    // promise is awaited: its value completes like evaluateScript's result; a rejection or a thrown
    // exception gives a WebViewError with the engine's text.
    void callAsyncJavaScriptFunction(const std::string& body, const foundation::JSON& arguments,
                                     EvaluationCompletion completion);

    // Lays the page out `width` x `height` CSS pixels large (1024 x 768 at first) and draws it at `zoom`
    // device pixels a CSS pixel: snapshots are then `width` x `zoom` pixels wide, as on a phone's screen.
    // The page lays itself out again on the next turns of the main loop. REQUIRES: width, height >= 1;
    // zoom > 0.
    void setPageSize(int width, int height, double zoom = 1);

    // Draws the visible part of the view as it is now and calls `completion` once, on the main thread,
    // with its PNG bytes, or with a WebViewError when the engine cannot draw it or the view closes first.
    void snapshot(SnapshotCompletion completion);

    // Adds `source` to every page loaded from now on, run at the start of the document in the top frame
    // only (never in sub frames).
    void addUserScript(const std::string& source);

    // The user agent sent with requests and seen by the page; a new value applies to later requests.
    // The engine takes only products ("name/version") and comments ("(any text)") separated by blanks:
    // setUserAgent throws WebViewError for any other text and keeps the current value.
    std::string userAgent() const;
    void setUserAgent(const std::string& userAgent);

    // Trusts `certificatePEM` (one certificate in PEM form) for TLS connections to `host` only, whatever
    // its issuer. Throws WebViewError when the text holds no valid certificate.
    void allowTLSCertificateForHost(const std::string& certificatePEM, const std::string& host);

    // Replaces the navigation policy delegate (held weakly; empty allows every navigation).
    void setNavigationDelegate(std::weak_ptr<NavigationPolicyDelegate> delegate);
    // Adds an observer of main-frame loads (held weakly), independent of the navigation delegate.
    void addLoadObserver(std::weak_ptr<MainFrameLoadObserver> observer);

    // Lets the page post messages to `handler` as `window.webkit.messageHandlers.<name>.postMessage(
    // message)`, which returns a promise of the reply. Throws WebViewError when `name` is taken.
    void addScriptMessageHandler(const std::string& name, ScriptMessageHandler handler);
    // Accepts script messages only while the main frame's committed page has the origin (scheme, host,
    // port) of `origin`; others are dropped with a warning and their promises rejected. Without an origin
    // set, messages are accepted from any page.
    void setScriptMessageOrigin(const foundation::URL& origin);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::web
