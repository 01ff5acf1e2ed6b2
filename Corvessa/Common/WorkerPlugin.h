// A bridge plugin the host wants in every worker environment: the record data service's network adapter
// (which the runtime wraps and exposes as the worker's network plugin) or a ready bridge plugin used
// unchanged.
//
// Thread safety: a plain value holding shared objects.
#pragma once

#include "Corvessa/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>
#include <utility>
#include <variant>

namespace corvessa {

class CORVESSA_EXPORT WorkerPlugin {
public:
    struct Network {
        std::shared_ptr<dastrel::NetworkAdapter> networkAdapter;
    };
    struct Custom {
        std::shared_ptr<outside::cumulex::Plugin> plugin;
    };

    static WorkerPlugin network(std::shared_ptr<dastrel::NetworkAdapter> networkAdapter) {
        return WorkerPlugin(Network{std::move(networkAdapter)});
    }
    static WorkerPlugin custom(std::shared_ptr<outside::cumulex::Plugin> plugin) {
        return WorkerPlugin(Custom{std::move(plugin)});
    }

    // The network adapter of a `network` plugin; null for a custom one.
    const Network* asNetwork() const { return std::get_if<Network>(&value_); }
    // The plugin of a `custom` plugin; null for a network one.
    const Custom* asCustom() const { return std::get_if<Custom>(&value_); }

private:
    explicit WorkerPlugin(std::variant<Network, Custom> value) : value_(std::move(value)) {}
    std::variant<Network, Custom> value_;
};

}  // namespace corvessa
