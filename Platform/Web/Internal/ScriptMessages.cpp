/*
 * Carries messages from page script to native handlers and their answers back. Each incoming
 * message gets a reply object first, then passes the origin check and the JSON conversion, and
 * only then reaches its handler. The WebKit reply sits in a slot that can be emptied once, so an
 * answer and the fallback cannot both be sent. Handlers may answer from another thread; the slot
 * is emptied there, but sending and releasing happen on the main thread.
 */
#include "Platform/Web/Internal/ScriptMessages.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/WebViewError.h"

#include <mutex>
#include <utility>

namespace platform::web::internal {

using foundation::JSON;
using foundation::Result;

namespace {

// One unanswered message: the engine's reply and the script context its value is made in. Touched and
// released on the main thread only.
class PendingReply {
public:
    // Takes its own references on the reply and the context, since the answer may come long after
    // the signal handler has returned.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // Settles the page's promise: a failure rejects it with the error's description, a value is
    // written as JSON text and parsed again inside the script context. The local JSCValue
    // reference is dropped once the reply has been given the value.
    void send(const Result<JSON>& result) {
        if (result.isFailure()) {
            std::string text = result.error() ? result.error()->description() : "The message failed.";
            webkit_script_message_reply_return_error_message(reply_, text.c_str());
            return;
        }
        std::string json = result.value().dump();
        JSCValue* value = jsc_value_new_from_json(context_, json.c_str());
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Sends `result` on the main thread, where the last reference to the reply is also let go.
void sendOnMain(std::shared_ptr<PendingReply> pending, Result<JSON> result) {
    if (dispatch::MainQueue::isMainThread()) {
        pending->send(result);
        return;
    }
    dispatch::DispatchQueue::main()->async([pending = std::move(pending), result = std::move(result)]() mutable {
        // Moves the reply out of the closure into a temporary that dies at the end of this
        // statement. The release thus happens here on the main thread, whenever and wherever the
        // queue destroys the closure.
        std::exchange(pending, nullptr)->send(result);
    });
}

Result<JSON> failure(const std::string& text) {
    return Result<JSON>::failure(foundation::makeError(WebViewError(text)));
}

// The reply shared by the answer and the fallback: whichever runs first takes it, so that the only
// reference that leaves goes to the main thread.
class ReplySlot {
public:
    explicit ReplySlot(std::shared_ptr<PendingReply> pending) : pending_(std::move(pending)) {}

    // Hands the reply to the first caller and null to later ones. The mutex decides between two
    // threads that answer at the same moment.
    std::shared_ptr<PendingReply> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(pending_, nullptr);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<PendingReply> pending_;
};

// Both lambdas share one slot. If the handler answers and the fallback runs afterwards, take()
// gives it null and it sends nothing.
WebView::ScriptMessageReply makeReply(WebKitScriptMessageReply* reply, JSCValue* value) {
    auto slot = std::make_shared<ReplySlot>(std::make_shared<PendingReply>(reply, jsc_value_get_context(value)));
    return WebView::ScriptMessageReply(
        [slot](Result<JSON> result) {
            if (auto pending = slot->take()) sendOnMain(std::move(pending), std::move(result));
        },
        [slot] {
            if (auto pending = slot->take()) sendOnMain(std::move(pending), failure("The message was not answered."));
        });
}

}  // namespace

// The user data of one signal connection. It lives on the heap behind a unique_ptr, so its address
// stays valid while the map changes.
struct ScriptMessages::Registration {
    ScriptMessages* owner;
    std::string name;
    WebView::ScriptMessageHandler handler;
};

ScriptMessages::ScriptMessages(WebKitWebView* view, const NavigationEvents& navigation)
    : manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      navigation_(navigation) {}

ScriptMessages::~ScriptMessages() {
    for (const auto& [name, registration] : registrations_) {
        // Disconnects before the map frees the registrations, because the manager may outlive this
        // object and would otherwise call back with a freed pointer.
        g_signal_handlers_disconnect_by_data(manager_, registration.get());
        webkit_user_content_manager_unregister_script_message_handler(manager_, name.c_str());
    }
    g_object_unref(manager_);
}

void ScriptMessages::addHandler(const std::string& name, WebView::ScriptMessageHandler handler) {
    // The map is asked first; the second test catches a name that was registered with the manager
    // by someone else.
    if (registrations_.contains(name) ||
        !webkit_user_content_manager_register_script_message_handler_with_reply(manager_, name.c_str(), nullptr)) {
        throw WebViewError("the script message handler " + name + " is already registered");
    }
    auto registration = std::make_unique<Registration>(Registration{this, name, std::move(handler)});
    // The signal detail after "::" limits this connection to messages posted under this name.
    std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(manager_, signal.c_str(), G_CALLBACK(messageReceived), registration.get());
    registrations_.emplace(name, std::move(registration));
}

// Without an origin set, messages from any page pass. With one, a committed address that does not
// parse is refused just like a foreign origin.
bool ScriptMessages::acceptsMessages() const {
    if (!origin_) return true;
    auto committed = foundation::URL::fromString(navigation_.committedURI());
    return committed && committed->isSameOrigin(*origin_);
}

gboolean ScriptMessages::messageReceived(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                         gpointer data) {
    auto* registration = static_cast<Registration*>(data);
    // Made before the checks, so that each early return below can reject the promise with its own
    // text.
    auto answer = makeReply(reply, value);
    if (!registration->owner->acceptsMessages()) {
        g_warning("Dropped a script message to \"%s\" from the page %s, which is not of the origin %s.",
                  registration->name.c_str(), registration->owner->navigation_.committedURI().c_str(),
                  registration->owner->origin_->absoluteString().c_str());
        answer(failure("The message was dropped."));
        return TRUE;
    }
    gchar* json = jsc_value_to_json(value, 0);
    // A value without a JSON form, such as undefined, yields a null pointer here and reaches the
    // handler as JSON null. An empty optional means that the text did not parse.
    auto message = json ? foundation::parseJSON(json) : std::optional<JSON>(JSON());
    g_free(json);
    if (!message) {
        answer(failure("The message is not JSON."));
        return TRUE;
    }
    registration->handler(std::move(*message), std::move(answer));
    return TRUE;
}

}  // namespace platform::web::internal
