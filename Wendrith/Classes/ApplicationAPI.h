// The managers the host hands the shell at creation: the user manager goes down through every tab to the
// profile menu, the launcher takes destinations no plugin shows, the feedback manager serves the profile
// menu. The service manager is carried but unused: the shell uses its own registry.
//
// Thread safety: a value; the managers are called on the main thread.
#pragma once

#include "Wendrith/Classes/AppFeedbackManaging.h"
#include "Wendrith/Classes/AppLauncherManaging.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Classes/UserManaging.h"

#include <memory>

namespace wendrith {

struct ApplicationAPI {
    std::shared_ptr<UserManaging> userManager;
    std::shared_ptr<ServicesManaging> serviceManager;  // may be empty
    std::shared_ptr<AppLauncherManaging> appLauncherManager;
    std::shared_ptr<AppFeedbackManaging> appFeedbackManager;
};

}  // namespace wendrith
