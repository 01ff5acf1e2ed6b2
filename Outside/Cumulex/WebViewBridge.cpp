/*
 * Answers the calls a page posts to its web view and carries native callbacks back to it. A
 * message passes through the dispatcher: token check, method lookup, argument decoding, bound
 * function, reply. Functions among the arguments become channels that later send their values
 * through the main queue to `__cumulex.deliver`. `make` creates one random token for both the
 * dispatcher and the runtime script, so the two have to come from the same call. Replies to
 * accepted messages are objects with `v` for a value, `e` for a failure, or no member for
 * undefined.
 */
#include "Outside/Cumulex/WebViewBridge.h"

#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/WebViewRuntimeScript.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Web/WebViewError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace outside::cumulex {

namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using platform::web::WebView;

constexpr const char* kHandlerName = "cumulex";
// `page`, `id` and `values` are the keys of the arguments object built in sendArguments, so the
// two must be changed together.
constexpr const char* kDeliverBody = "return __cumulex.deliver(page, id, values);";

// Carries the calls of one function argument to the page that passed it.
class PageCallbackChannel : public CallbackChannel {
public:
    PageCallbackChannel(std::weak_ptr<WebView> webView, std::string pageId, std::int64_t id)
        : webView_(std::move(webView)), pageId_(std::move(pageId)), id_(id) {}

    void send(std::optional<JSON> value) override { sendArguments({std::move(value)}); }

    void sendArguments(std::vector<std::optional<JSON>> values) override {
        JSON list = JSON::array();
        // Wrapping keeps an absent value apart from null: 5, nothing and null become
        // [{"v":5},{},{"v":null}], which the page unpacks to 5, undefined and null.
        for (auto& value : values) list.push_back(value ? JSON{{"v", std::move(*value)}} : JSON::object());
        JSON arguments{{"page", pageId_}, {"id", id_}, {"values", list.dump(-1, ' ', true)}};
        // Always through the main queue, also from the main thread, so that calls keep the order in which
        // they were made.
        platform::dispatch::DispatchQueue::main()->async([webView = webView_, arguments = std::move(arguments)] {
            auto view = webView.lock();
            if (!view) return;
            view->callAsyncJavaScriptFunction(kDeliverBody, arguments, [](const Result<JSON>&) {});
        });
    }

private:
    std::weak_ptr<WebView> webView_;
    std::string pageId_;
    std::int64_t id_;
};

std::string textOf(const JSON& message, const char* key) {
    return platform::foundation::stringMember(message, key).value_or("");
}

// A failure travels as a successful reply holding `e`, so that the runtime can reject the promise
// with the failure object itself.
Result<JSON> failureReply(const CumulexError& error) { return Result<JSON>::success(JSON{{"e", error.failure()}}); }

// Answers the page's calls: checks the token, decodes the arguments and runs the bound function.
class CallDispatcher {
public:
    CallDispatcher(std::weak_ptr<WebView> webView, std::string token, const std::vector<PluginMethods>& plugins)
        : webView_(std::move(webView)), token_(std::move(token)) {
        for (const auto& plugin : plugins) {
            for (const auto& [name, function] : plugin.methods) methods_[{plugin.pluginNamespace, name}] = function;
        }
    }

    // A member of the message that is missing or not text reads as empty: any script of the page can post.
    void handle(const JSON& message, WebView::ScriptMessageReply reply) {
        // Checked before any other member is read. A missing token reads as "", which cannot equal
        // the UUID text held here.
        if (textOf(message, "t") != token_) {
            return reply(Result<JSON>::failure(platform::foundation::makeError(
                platform::web::WebViewError("The message does not come from the page's runtime."))));
        }
        std::string method = textOf(message, "m");
        auto found = methods_.find({textOf(message, "ns"), method});
        if (found == methods_.end()) {
            return reply(failureReply(
                CumulexError(CumulexError::Code::invalidArguments, "There is no method \"" + method + "\".")));
        }
        reply(run(found->second, method, message));
    }

private:
    Result<JSON> run(const BoundFunction& function, const std::string& method, const JSON& message) {
        std::vector<BridgeArgument> arguments;
        try {
            // Even on failure `arguments` holds the callbacks that were found, so that one of them
            // can be told. The `{}` reply then resolves the promise with undefined, while a
            // CumulexError thrown here or by the bound function becomes an `e` reply.
            if (auto failure = decodeArguments(message, method, arguments)) {
                reportInvalidArguments(arguments, *failure);
                return Result<JSON>::success(JSON::object());
            }
            auto result = function(arguments);
            return Result<JSON>::success(result ? JSON{{"v", std::move(*result)}} : JSON::object());
        } catch (const CumulexError& error) {
            return failureReply(error);
        }
    }

    // Fills `arguments` from the call's wire arguments; returns the failure text of the first argument
    // that has no JSON form, if any.
    std::optional<std::string> decodeArguments(const JSON& message, const std::string& method,
                                               std::vector<BridgeArgument>& arguments) const {
        std::optional<std::string> failure;
        // The conditional yields a copy, whose life the const reference extends to the end of the
        // function. A missing or non-array `a` counts as no arguments.
        const JSON& wire = message.contains("a") && message["a"].is_array() ? message["a"] : JSON::array();
        std::string pageId = textOf(message, "p");
        for (std::size_t i = 0; i < wire.size(); ++i) {
            BridgeArgument argument;
            const JSON& item = wire[i];
            std::optional<std::string> problem;
            if (!item.is_object()) {
                problem = "is malformed";
            } else if (item.contains("c") && item["c"].is_number_integer()) {
                argument.callback =
                    std::make_shared<PageCallbackChannel>(webView_, pageId, item["c"].get<std::int64_t>());
            } else if (item.contains("j") && item["j"].is_string()) {
                argument.value = platform::foundation::parseJSON(item["j"].get<std::string>());
                if (!argument.value) problem = "is not JSON";
            } else if (item.contains("x")) {
                problem = "has no JSON form: " + item["x"].dump();
            }
            // The first problem is the one kept, but the loop goes on, because a callback after
            // the bad argument must still be collected to receive the failure. In
            // shapes.query('q', [1n], r, e) argument 2 fails, and the callbacks at 3 and 4 are
            // still gathered.
            if (problem && !failure)
                failure = "Argument " + std::to_string(i + 1) + " of \"" + method + "\" " + *problem;
            arguments.push_back(std::move(argument));
        }
        return failure;
    }

    // Weak because the web view holds the handler that holds this dispatcher; a strong pointer
    // would close a cycle and keep all of them alive.
    std::weak_ptr<WebView> webView_;
    std::string token_;
    std::map<std::pair<std::string, std::string>, BoundFunction> methods_;
};

}  // namespace

WebViewBridge::WebViewBridge(std::vector<std::shared_ptr<Plugin>> plugins, std::string runtimeScript)
    : plugins_(std::move(plugins)), runtimeScript_(std::move(runtimeScript)) {}

std::shared_ptr<WebViewBridge> WebViewBridge::make(const std::shared_ptr<WebView>& webView,
                                                   std::vector<PluginMethods> methods,
                                                   std::vector<std::shared_ptr<Plugin>> plugins) {
    std::string token = platform::foundation::UUID::random().uuidString();
    auto dispatcher = std::make_shared<CallDispatcher>(webView, token, methods);
    // The capture is what keeps the dispatcher alive after `make` returns. The bridge object has
    // no reference to it, so dropping the bridge does not stop calls from being answered.
    webView->addScriptMessageHandler(kHandlerName, [dispatcher](JSON message, WebView::ScriptMessageReply reply) {
        dispatcher->handle(message, std::move(reply));
    });
    return std::shared_ptr<WebViewBridge>(new WebViewBridge(std::move(plugins), webViewRuntimeScript(methods, token)));
}

}  // namespace outside::cumulex
