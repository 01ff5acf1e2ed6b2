// A screen that a plugin made for a destination, and how the plugin would like it shown. An empty
// `preferredPresentation` leaves the choice between push and modal to the navigator.
//
// Thread safety: the record may be passed between threads, but its view controller is made and used on
// the main thread only.
#pragma once

#include "Platform/UI/UI.h"
#include "Tessaline/Export.h"

#include <memory>
#include <optional>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT DestinationController {
public:
    // Push onto the current navigation stack, or present over the current screen.
    enum class Presentation { push, modal };

    DestinationController(std::shared_ptr<platform::ui::ViewController> viewController,
                          std::optional<Presentation> preferredPresentation)
        : viewController_(std::move(viewController)), preferredPresentation_(preferredPresentation) {}

    const std::shared_ptr<platform::ui::ViewController>& viewController() const { return viewController_; }
    const std::optional<Presentation>& preferredPresentation() const { return preferredPresentation_; }

private:
    std::shared_ptr<platform::ui::ViewController> viewController_;
    std::optional<Presentation> preferredPresentation_;
};

}  // namespace tessaline
