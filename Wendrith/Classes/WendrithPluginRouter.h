// One router over the routers of all plugins, in the order of the plugins that supplied them: the
// shell navigator asks it to rewrite a destination before showing it. The first router wins.
//
// Thread safety: main thread (plugin routers are called there); the list is fixed at creation.
#pragma once

#include "Tessaline/PluginRouter.h"
#include "Wendrith/Export.h"

#include <memory>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT WendrithPluginRouter : public tessaline::PluginRouter {
public:
    explicit WendrithPluginRouter(std::vector<std::shared_ptr<tessaline::PluginRouter>> pluginRouters);
    WendrithPluginRouter(const WendrithPluginRouter&) = delete;
    WendrithPluginRouter& operator=(const WendrithPluginRouter&) = delete;

    const std::vector<std::shared_ptr<tessaline::PluginRouter>>& pluginRouters() const { return pluginRouters_; }

    // True at the first router that can route the destination; false for none or an empty list.
    bool canRoute(const tessaline::Destination& destination) override;
    // The first rewrite any router gives, asking each in order (canRoute is not consulted); else nothing.
    tessaline::AnyDestination route(const tessaline::Destination& destination) override;

private:
    const std::vector<std::shared_ptr<tessaline::PluginRouter>> pluginRouters_;
};

}  // namespace wendrith
