// The container's bridge plugin "Navigation": "navigate"(pageReference JSON text, replace),
// "back"() and "dismiss"() go to the navigation delegate of the container's active view controller. A
// request that finds no active controller or no delegate is dropped with "No hybrid view controller for
// page request <method>." (warning, mhc).
//
// Ownership: holds the container weakly (the container's web view holds the plugin).
//
// Thread safety: the bound methods run on the main queue, as the web view bridge runs them.
#pragma once

#include "Corvessa/Export.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>

namespace corvessa {

class HybridContainer;

class CORVESSA_EXPORT NavigationPlugin : public outside::cumulex::Plugin {
public:
    explicit NavigationPlugin(std::weak_ptr<HybridContainer> container) : container_(std::move(container)) {}

    std::string pluginNamespace() const override { return "Navigation"; }
    void bind(outside::cumulex::Binder& binder) override;

private:
    std::weak_ptr<HybridContainer> container_;
};

}  // namespace corvessa
