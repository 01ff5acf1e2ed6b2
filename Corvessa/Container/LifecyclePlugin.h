// The container's bridge plugin "Lifecycle": the page's "ready"() and "error"(message) reports go to
// the container's runtime controller. The message is data: logged and kept in the error, nothing more.
//
// Ownership: holds the runtime controller weakly.
//
// Thread safety: the bound methods run on the main queue, as the web view bridge runs them.
#pragma once

#include "Corvessa/Export.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>

namespace corvessa {

class RuntimeController;

class CORVESSA_EXPORT LifecyclePlugin : public outside::cumulex::Plugin {
public:
    explicit LifecyclePlugin(std::weak_ptr<RuntimeController> controller) : controller_(std::move(controller)) {}

    std::string pluginNamespace() const override { return "Lifecycle"; }
    void bind(outside::cumulex::Binder& binder) override;

private:
    std::weak_ptr<RuntimeController> controller_;
};

}  // namespace corvessa
