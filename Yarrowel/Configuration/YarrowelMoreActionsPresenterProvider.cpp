/*
 * Supplies the default for hosts that do not override presentingController(): a new controller per
 * call, ignoring the view.
 */
#include "Yarrowel/Configuration/YarrowelMoreActionsPresenterProvider.h"

#include "Platform/UI/ViewController.h"

namespace yarrowel {

std::shared_ptr<platform::ui::ViewController> YarrowelMoreActionsPresenterProvider::presentingController(
    platform::ui::View&) {
    return platform::ui::make<platform::ui::ViewController>();
}

}  // namespace yarrowel
