/*
 * Exposes the methods of plugins to script, either as native functions installed in a script
 * context or through a web view's bridge. In the context form, a script call enters scriptMethod,
 * which turns its arguments into JSON text or callback channels, runs the bound function and
 * converts the result back. Callback calls travel the other way through ScriptCallbackChannel,
 * onto the queue of the function's context. Both forms bind the plugins first, so a bind that
 * throws leaves the context or web view untouched.
 */
#include "Outside/Cumulex/BridgeBuilder.h"

#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/PluginMethods.h"
#include "Outside/Cumulex/WebViewBridge.h"
#include "Outside/Cumulex/WebViewRuntimeScript.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace outside::cumulex {

namespace {

using platform::foundation::JSON;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

// Carries callback calls into a script function on its context's queue. Holds the function, not the
// context: once the context is gone, calls do nothing.
class ScriptCallbackChannel : public CallbackChannel {
public:
    explicit ScriptCallbackChannel(ScriptValue function) : function_(std::move(function)) {}

    void send(std::optional<JSON> value) override {
        auto context = function_.context();
        if (!context) return;
        context->perform([function = function_, value = std::move(value)] {
            // Looked up again because the task captures only the function, and the context may be
            // gone by the time the queue runs it.
            auto context = function.context();
            if (!context) return;
            ScriptValue argument =
                value ? ScriptValue::fromJSON(*context, *value) : ScriptValue::makeUndefined(*context);
            function.call({argument});
        });
    }

    void sendJSONText(std::string text) override {
        auto context = function_.context();
        if (!context) return;
        context->perform([function = function_, text = std::move(text)] {
            auto context = function.context();
            if (!context) return;
            function.call({ScriptValue::fromJSONText(*context, text)});
        });
    }

    // Each value becomes an argument of its own, where the base class would send one array: {1,
    // nothing} calls the function with 1 and undefined, not with [1, null].
    void sendArguments(std::vector<std::optional<JSON>> values) override {
        auto context = function_.context();
        if (!context) return;
        context->perform([function = function_, values = std::move(values)] {
            auto context = function.context();
            if (!context) return;
            std::vector<ScriptValue> arguments;
            for (const auto& value : values) {
                arguments.push_back(value ? ScriptValue::fromJSON(*context, *value)
                                          : ScriptValue::makeUndefined(*context));
            }
            function.call(arguments);
        });
    }

private:
    ScriptValue function_;
};

// Turns the script's arguments into bridge arguments. Returns the failure text of the first argument
// that has no JSON form, if any.
std::optional<std::string> bridgeArguments(const std::vector<ScriptValue>& values, const std::string& method,
                                           std::vector<BridgeArgument>& arguments) {
    // Only the first failure is kept, but the loop goes on to the end, because
    // reportInvalidArguments needs the callbacks that follow the bad argument. With (bad,
    // onError), argument 1 fails and onError still receives the report.
    std::optional<std::string> failure;
    for (std::size_t i = 0; i < values.size(); ++i) {
        BridgeArgument argument;
        if (values[i].isFunction()) {
            argument.callback = std::make_shared<ScriptCallbackChannel>(values[i]);
        } else {
            try {
                argument.text = values[i].toJSONText();
                // The same refusal as toJSON's, without building the value here.
                if (argument.text && !platform::foundation::isJSON(*argument.text)) {
                    // Caught just below, so invalid text and a conversion that throws give the
                    // same form of message.
                    throw ScriptException("The script value did not give valid JSON.");
                }
            } catch (const ScriptException& error) {
                if (!failure) {
                    failure = "Argument " + std::to_string(i + 1) + " of \"" + method +
                              "\" has no JSON form: " + error.description();
                }
            }
        }
        arguments.push_back(std::move(argument));
    }
    return failure;
}

// Wraps a bound function for the script engine. The wrapper is stored in the context's own
// objects, so it holds the context weakly; a strong pointer would form a cycle that keeps the
// context alive.
ScriptValue::NativeFunction scriptMethod(std::weak_ptr<ScriptContext> weakContext, std::string method,
                                         BoundFunction function) {
    return [weakContext = std::move(weakContext), method = std::move(method),
            function = std::move(function)](const std::vector<ScriptValue>& values) -> ScriptValue {
        auto context = weakContext.lock();
        if (!context) return ScriptValue();
        std::vector<BridgeArgument> arguments;
        try {
            if (auto failure = bridgeArguments(values, method, arguments)) {
                // Either sends the failure to the last callback, after which the script call
                // returns an empty value, or throws CumulexError when there is none. It must stay
                // inside the try so that the handler below converts that throw.
                reportInvalidArguments(arguments, *failure);
                return ScriptValue();
            }
            auto result = function(arguments);
            return result ? ScriptValue::fromJSON(*context, *result) : ScriptValue();
        } catch (const CumulexError& error) {
            // Script receives the failure object with its code and message as the exception's
            // value, the same object a callback would get.
            throw ScriptException(error.description(), ScriptValue::fromJSON(*context, error.failure()));
        }
    };
}

// Must run on the context's queue; createBridge sees to that. Existing root and plugins objects
// are reused, so a later bridge can add its namespaces to the same context.
void install(ScriptContext& context, const std::vector<PluginMethods>& plugins) {
    ScriptValue global = context.globalObject();
    ScriptValue root = global.property("__cumulex");
    if (!root.isObject()) {
        root = ScriptValue::makeObject(context);
        global.setProperty("__cumulex", root, true);
    }
    ScriptValue pluginsObject = root.property("plugins");
    if (!pluginsObject.isObject()) {
        pluginsObject = ScriptValue::makeObject(context);
        root.setProperty("plugins", pluginsObject, true);
    }
    // All namespaces are checked before any is installed, so a clash on the last plugin does not
    // leave the earlier ones behind.
    for (const auto& plugin : plugins) {
        if (pluginsObject.hasProperty(plugin.pluginNamespace)) {
            throw CumulexError(CumulexError::Code::duplicateNamespace,
                               "The namespace " + plugin.pluginNamespace + " is already installed.");
        }
    }
    std::weak_ptr<ScriptContext> owner = context.shared_from_this();
    for (const auto& plugin : plugins) {
        ScriptValue namespaceObject = ScriptValue::makeObject(context);
        for (const auto& [name, function] : plugin.methods) {
            namespaceObject.setProperty(
                name, ScriptValue::makeFunction(context, name, scriptMethod(owner, name, function)), true);
        }
        pluginsObject.setProperty(plugin.pluginNamespace, namespaceObject, true);
    }
}

}  // namespace

std::shared_ptr<JSContextBridge> BridgeBuilder::createBridge(std::shared_ptr<ScriptContext> context,
                                                             std::vector<std::shared_ptr<Plugin>> plugins) {
    std::vector<PluginMethods> bound = bindPlugins(plugins);
    // Already on the queue, a sync onto it would wait for itself, so the install runs inline.
    // Otherwise sync blocks until the install is done, which keeps the locals captured by
    // reference alive.
    if (context->isOnQueue()) {
        install(*context, bound);
    } else {
        context->queue()->sync([&] { install(*context, bound); });
    }
    return std::make_shared<JSContextBridge>(std::move(context), std::move(plugins));
}

std::shared_ptr<WebViewBridge> BridgeBuilder::createBridge(std::shared_ptr<platform::web::WebView> webView,
                                                           std::vector<std::shared_ptr<Plugin>> plugins,
                                                           bool injectRuntime) {
    auto methods = bindPlugins(plugins);
    // The plugins are moved only after bindPlugins has read them, and webView is passed without a
    // move because the next line still uses it.
    auto bridge = WebViewBridge::make(webView, std::move(methods), std::move(plugins));
    if (injectRuntime) webView->addUserScript(bridge->runtimeScript());
    return bridge;
}

}  // namespace outside::cumulex
