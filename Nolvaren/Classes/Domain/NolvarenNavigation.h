// The runtime plugin's navigation: answers "standard__quickAction" page references with a hybrid page of
// the plugin's container, wrapped in the record page view (with its draft-error drawer) inside a hosting
// controller titled with the record's name. Action names ending ".edit" or ".create" are presented
// modally, the others pushed; ".view" pages get an action bar over the quick-action service. The object
// type and record id are read from the page reference's state.
//
// It keeps the hybrid page controllers it made weakly, so that the host's bridge plugins can present
// their screens over the most recent one still alive.
//
// Thread safety: main queue only.
#pragma once

#include "Nolvaren/Export.h"
#include "Tessaline/PluginNavigation.h"

#include <memory>
#include <vector>

namespace platform::ui {
class ViewController;
}
namespace skelmira {
class O11yChildContextProvider;
}
namespace corvessa {
class HybridContainer;
}
namespace tessaline {
class Cache;
class Instrumentation;
class Navigation;
class Network;
class ServiceProvider;
}  // namespace tessaline

namespace nolvaren {

class NolvarenViewController;

class NOLVAREN_EXPORT NolvarenNavigation final : public tessaline::PluginNavigation {
public:
    NolvarenNavigation() = default;
    NolvarenNavigation(const NolvarenNavigation&) = delete;
    NolvarenNavigation& operator=(const NolvarenNavigation&) = delete;

    // True for a destination carrying a page reference of type "standard__quickAction".
    bool canHandle(const tessaline::Destination& destination) override;
    // The screen for a destination it can handle; nothing for any other.
    std::optional<tessaline::DestinationController> destinationController(const tessaline::Destination& destination) override;

    // The most recently made hybrid page controller still alive; null when none is.
    std::shared_ptr<NolvarenViewController> lastViewController();
    // Presents `viewController` over lastViewController(); drops it when there is none.
    void present(std::shared_ptr<platform::ui::ViewController> viewController, bool animated);
    // Keeps `viewController` (weakly) as the most recent page controller.
    void addToViewControllerStack(const std::shared_ptr<NolvarenViewController>& viewController);

    std::shared_ptr<corvessa::HybridContainer> hybridContainer;
    std::shared_ptr<tessaline::Navigation> navigation;
    std::shared_ptr<tessaline::ServiceProvider> serviceProvider;
    std::shared_ptr<tessaline::Network> network;
    std::shared_ptr<tessaline::Cache> cache;
    std::shared_ptr<tessaline::Instrumentation> instrumentation;
    std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider;

private:
    std::vector<std::weak_ptr<NolvarenViewController>> viewControllers_;
};

}  // namespace nolvaren
