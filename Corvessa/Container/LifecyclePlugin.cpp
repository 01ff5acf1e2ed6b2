/*
 * Turns the page's two lifecycle reports into calls on the runtime controller; the handlers
 * capture the weak pointer itself, so a report that comes after the controller is gone does
 * nothing.
 */
#include "Corvessa/Container/LifecyclePlugin.h"

#include "Corvessa/MHC/RuntimeController.h"

#include <string>

namespace corvessa {

void LifecyclePlugin::bind(outside::cumulex::Binder& binder) {
    binder.bind("ready", [controller = controller_] {
        if (auto locked = controller.lock()) locked->pageDidReportReady();
    });
    binder.bind("error", [controller = controller_](std::string message) {
        if (auto locked = controller.lock()) locked->pageDidReportError(message);
    });
}

}  // namespace corvessa
