// A web view's navigation signals: asks the policy delegate about each navigation action, tells the
// load observers about main-frame loads, and remembers the address of the committed page.
//
// Thread safety: REQUIRES the main thread.
#pragma once

#include "Platform/Web/MainFrameLoadObserver.h"
#include "Platform/Web/NavigationPolicyDelegate.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::web::internal {

class NavigationEvents {
public:
    // Connects to `view`'s signals; holds a reference to it.
    explicit NavigationEvents(WebKitWebView* view);
    // Disconnects, so that no signal reaches a gone object.
    ~NavigationEvents();
    NavigationEvents(const NavigationEvents&) = delete;
    NavigationEvents& operator=(const NavigationEvents&) = delete;

    void setDelegate(std::weak_ptr<NavigationPolicyDelegate> delegate) { delegate_ = std::move(delegate); }
    void addObserver(std::weak_ptr<MainFrameLoadObserver> observer) { observers_.push_back(std::move(observer)); }

    // The address of the page the main frame shows now ("" before the first commit).
    const std::string& committedURI() const { return committedURI_; }

private:
    static gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean loadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* failingURI, GError* error,
                               gpointer self);

    NavigationPolicy policyFor(WebKitNavigationPolicyDecision* decision);
    // Calls `notify` for each observer still alive, in order; a copy of the list, so that an observer may
    // add another meanwhile.
    template <class Notify>
    void notifyObservers(Notify notify);

    WebKitWebView* view_;
    std::weak_ptr<NavigationPolicyDelegate> delegate_;
    std::vector<std::weak_ptr<MainFrameLoadObserver>> observers_;
    std::string committedURI_;
};

}  // namespace platform::web::internal
