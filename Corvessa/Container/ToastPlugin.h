// The container's bridge plugin "ToastPlugin": "showToast"(toast object) goes, decoded as a ToastModel,
// to the toast delegate of the container's active view controller. A toast that does not decode is not
// shown (the bridge reports the failure to the page); one that finds no active controller or no delegate
// is dropped with "No hybrid view controller for page request showToast." (warning, mhc).
//
// Ownership: holds the container weakly.
//
// Thread safety: the bound methods run on the main queue, as the web view bridge runs them.
#pragma once

#include "Corvessa/Export.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>

namespace corvessa {

class HybridContainer;

class CORVESSA_EXPORT ToastPlugin : public outside::cumulex::Plugin {
public:
    explicit ToastPlugin(std::weak_ptr<HybridContainer> container) : container_(std::move(container)) {}

    std::string pluginNamespace() const override { return "ToastPlugin"; }
    void bind(outside::cumulex::Binder& binder) override;

private:
    std::weak_ptr<HybridContainer> container_;
};

}  // namespace corvessa
