// The host application's source of the bridge plugins that the runtime plugin's hybrid container exposes
// to its page besides its own.
//
// Thread safety: called on the main queue, once, when the container is made.
#pragma once

#include "Evrander/CumulexLogger.h"
#include "Nolvaren/Export.h"
#include "Outside/Cumulex/Plugin.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class ViewController;
}

namespace nolvaren {

class NOLVAREN_EXPORT CumulexPluginManagingProtocol {
public:
    // Shows a plugin's screen (the controller, animated or not) over the plugin's pages.
    using Presenter = std::function<void(std::shared_ptr<platform::ui::ViewController>, bool)>;

    virtual ~CumulexPluginManagingProtocol() = default;

    // The host's bridge plugins in the host's order; each reports through `logger` (when given) and
    // presents its screens through `presenter`.
    virtual std::vector<std::shared_ptr<outside::cumulex::Plugin>> getPlugins(
        std::shared_ptr<evrander::CumulexLogger> logger, Presenter presenter) = 0;
};

}  // namespace nolvaren
