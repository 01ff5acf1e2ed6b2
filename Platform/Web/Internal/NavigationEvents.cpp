/*
 * Turns three WebKit signals into calls on a policy delegate and a list of load observers. The
 * signal handlers are static functions that get the object back from the user data pointer given
 * at connection. Delegate and observers are held weakly, so a vanished delegate means that
 * navigation is allowed and a vanished observer is skipped and later pruned. The address stored at
 * each commit is what other code reads as the current page.
 */
#include "Platform/Web/Internal/NavigationEvents.h"

#include <utility>

namespace platform::web::internal {

namespace {

// True when the load was cancelled or a policy decision interrupted it, so observers can tell this
// from a real failure. A null error matches neither and gives false.
bool isCancellation(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

std::string currentURI(WebKitWebView* view) {
    const gchar* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

}  // namespace

NavigationEvents::NavigationEvents(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(decidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(loadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(loadFailed), this);
}

NavigationEvents::~NavigationEvents() {
    // Comes before the unref: others may keep the view alive, and it would go on calling handlers
    // with a dangling `this`.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
}

template <class Notify>
void NavigationEvents::notifyObservers(Notify notify) {
    auto observers = observers_;
    for (const auto& weakObserver : observers) {
        if (auto observer = weakObserver.lock()) notify(*observer);
    }
    // Prunes the member list, not the copy, so observers added during the loop are kept. They get
    // their first call with the next event.
    std::erase_if(observers_, [](const auto& observer) { return observer.expired(); });
}

NavigationPolicy NavigationEvents::policyFor(WebKitNavigationPolicyDecision* decision) {
    auto delegate = delegate_.lock();
    if (!delegate) return NavigationPolicy::allow;
    WebKitNavigationAction* navigation = webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(navigation);
    // Both the request and its address may be null; the delegate then sees an empty text.
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    NavigationAction action;
    action.urlText = uri ? uri : "";
    action.url = foundation::URL::fromString(action.urlText);
    action.isRedirect = webkit_navigation_action_is_redirect(navigation);
    return delegate->decidePolicy(action);
}

gboolean NavigationEvents::decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) {
    // FALSE leaves other decisions, such as those about new windows or responses, to WebKit's
    // default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto policy = static_cast<NavigationEvents*>(self)->policyFor(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (policy == NavigationPolicy::allow) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void NavigationEvents::loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* events = static_cast<NavigationEvents*>(self);
    // Copied into a string because an observer may start another load, which can replace the
    // view's own text.
    std::string uri = currentURI(view);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            events->notifyObservers([&](MainFrameLoadObserver& observer) { observer.loadDidStart(uri); });
            break;
        case WEBKIT_LOAD_COMMITTED:
            // Stored before the observers run, so one that asks for committedURI() during
            // loadDidCommit already gets the new page.
            events->committedURI_ = uri;
            events->notifyObservers([&](MainFrameLoadObserver& observer) { observer.loadDidCommit(uri); });
            break;
        case WEBKIT_LOAD_FINISHED:
            events->notifyObservers([&](MainFrameLoadObserver& observer) { observer.loadDidFinish(uri); });
            break;
        case WEBKIT_LOAD_REDIRECTED: break;
    }
}

gboolean NavigationEvents::loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingURI, GError* error,
                                      gpointer self) {
    LoadFailure failure{failingURI ? failingURI : "", error ? error->message : "the load failed",
                        isCancellation(error)};
    static_cast<NavigationEvents*>(self)->notifyObservers(
        [&](MainFrameLoadObserver& observer) { observer.loadDidFail(failure); });
    // Handled: the engine shows no error page of its own; the current page stays until the observers act.
    return TRUE;
}

}  // namespace platform::web::internal
