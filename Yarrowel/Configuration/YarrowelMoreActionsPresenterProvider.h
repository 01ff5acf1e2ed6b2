// What the host implements to name the view controller that presents the more-actions sheet.
//
// Thread safety: main thread only.
#pragma once

#include "Yarrowel/Export.h"

#include <memory>

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace yarrowel {

class NativeActionBarView;

class YARROWEL_EXPORT YarrowelMoreActionsPresenterProvider {
public:
    virtual ~YarrowelMoreActionsPresenterProvider() = default;
    // The controller that presents the bar's sheet; it must be in a window and free to present. Asked each
    // time the sheet opens.
    virtual std::shared_ptr<platform::ui::ViewController> presenter(NativeActionBarView& bar) = 0;
    // The controller that presents the sheet for `view` (the floating button). The default is a new, empty
    // controller that no window shows, from which the platform refuses to present.
    virtual std::shared_ptr<platform::ui::ViewController> presentingController(platform::ui::View& view);
};

}  // namespace yarrowel
