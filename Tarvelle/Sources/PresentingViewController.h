// Where the host shows its own screens over the shell: the top view controller of the navigation
// controller of the selected tab of the application's tab bar controller.
//
// Thread safety: main thread only.
#pragma once

#include "Tarvelle/Export.h"

#include <memory>

namespace platform::ui {
class ViewController;
}

namespace tarvelle {

class ConfigurableApplication;

// Null as soon as a link is missing or of another kind: no application, a root that is not a tab bar
// controller, a selected tab that is not a navigation controller, or one without a top view controller.
TARVELLE_EXPORT std::shared_ptr<platform::ui::ViewController> presentingViewController(
    const std::shared_ptr<ConfigurableApplication>& application);

}  // namespace tarvelle
