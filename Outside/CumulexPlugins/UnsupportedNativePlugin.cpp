/*
 * Stores a plugin's identity and method names, and binds for each name a function that builds the
 * NOT_SUPPORTED failure and delivers it through a callback or as the result.
 */
#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"

#include "Platform/Foundation/JSON.h"

namespace outside::cumulexplugins {

UnsupportedNativePlugin::UnsupportedNativePlugin(std::string pluginNamespace, std::string pluginId,
                                                 std::string pluginVersion, std::vector<std::string> methods,
                                                 std::shared_ptr<evrander::CumulexLogger> loggerDelegate)
    : namespace_(std::move(pluginNamespace)),
      pluginId_(std::move(pluginId)),
      pluginVersion_(std::move(pluginVersion)),
      methods_(std::move(methods)) {
    setLoggerDelegate(std::move(loggerDelegate));
}

void UnsupportedNativePlugin::bind(cumulex::Binder& binder) {
    for (const auto& method : methods_) {
        // `method` is captured by copy and `this` not at all: the binder may call the function
        // after the plugin and its list are destroyed.
        binder.bindFunction(method, [method](const std::vector<cumulex::BridgeArgument>& arguments)
                                        -> std::optional<platform::foundation::JSON> {
            const platform::foundation::JSON answer{{"code", kNotSupportedCode},
                                                    {"message", method + " is not supported on this device."}};
            // Searches from the end, so {options, onSuccess, onFailure} answers through onFailure;
            // a trailing argument that is no function is passed over.
            for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
                if (it->callback) {
                    it->callback->send(answer);
                    return std::nullopt;
                }
            }
            return answer;
        });
    }
}

}  // namespace outside::cumulexplugins
