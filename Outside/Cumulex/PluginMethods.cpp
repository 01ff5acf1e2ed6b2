/*
 * Binds each plugin into its own collector and gathers the results in plugin order. The list is
 * returned only when every plugin has passed, so a clash throws before the caller holds anything
 * to install.
 */
#include "Outside/Cumulex/PluginMethods.h"

#include "Outside/Cumulex/CumulexError.h"

#include <set>

namespace outside::cumulex {

namespace {

// Collects the methods one plugin binds, in order.
class MethodCollector : public Binder {
public:
    explicit MethodCollector(std::string pluginNamespace) : namespace_(std::move(pluginNamespace)) {}

    void bindFunction(const std::string& name, BoundFunction function) override {
        // Scanning the vector finds repeats while keeping the methods in binding order.
        for (const auto& method : methods) {
            if (method.first == name) {
                throw CumulexError(CumulexError::Code::duplicateMethod,
                                   "The plugin " + namespace_ + " binds the method " + name + " twice.");
            }
        }
        methods.emplace_back(name, std::move(function));
    }

    std::vector<std::pair<std::string, BoundFunction>> methods;

private:
    std::string namespace_;
};

}  // namespace

std::vector<PluginMethods> bindPlugins(const std::vector<std::shared_ptr<Plugin>>& plugins) {
    std::vector<PluginMethods> bound;
    std::set<std::string> namespaces;
    for (const auto& plugin : plugins) {
        std::string pluginNamespace = plugin->pluginNamespace();
        // The insertion fails for a namespace already seen, so the second plugin is refused before
        // its bind() runs.
        if (!namespaces.insert(pluginNamespace).second) {
            throw CumulexError(CumulexError::Code::duplicateNamespace,
                               "Two plugins share the namespace " + pluginNamespace + ".");
        }
        // A fresh collector per plugin lets two plugins use the same method name.
        MethodCollector collector(pluginNamespace);
        plugin->bind(collector);
        bound.push_back(PluginMethods{pluginNamespace, std::move(collector.methods)});
    }
    return bound;
}

}  // namespace outside::cumulex
