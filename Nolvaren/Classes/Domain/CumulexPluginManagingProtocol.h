// The host's source of bridge plugins: the plugins that the runtime plugin's hybrid container exposes to
// its web page beside its own. The host implements it and hands it to the runtime plugin at creation.
//
// Thread safety: getPlugins() is called on the main queue, when the hybrid container is made.
#pragma once

#include "Nolvaren/Export.h"

#include <functional>
#include <memory>
#include <vector>

namespace evrander {
class CumulexLogger;
}
namespace outside::cumulex {
class Plugin;
}
namespace platform::ui {
class ViewController;
}

namespace nolvaren {

class NOLVAREN_EXPORT CumulexPluginManagingProtocol {
public:
    // Shows a plugin's screen: the view controller and whether to animate. The runtime plugin's presenter
    // puts it over the most recent live hybrid page, and drops it when there is none.
    using Presenter = std::function<void(std::shared_ptr<platform::ui::ViewController>, bool animated)>;

    virtual ~CumulexPluginManagingProtocol() = default;

    // The host's bridge plugins in the host's order. `logger` (may be null) is handed to each plugin for
    // its log lines; each plugin shows its own screens through `presenter`.
    virtual std::vector<std::shared_ptr<outside::cumulex::Plugin>> getPlugins(
        std::shared_ptr<evrander::CumulexLogger> logger, Presenter presenter) = 0;
};

}  // namespace nolvaren
