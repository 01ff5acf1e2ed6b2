// Plays the user on the SDK's login screen in the host's end-to-end tests.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Window.h"
#include "TestSupport/PlatformServer/TestUser.h"

#include <memory>

namespace tarvelle::testing {

// Types the test user's name and password on the login screen at the window's root and signs in; false
// when the root is not the login screen.
inline bool signInOnTheLoginScreen(const platform::ui::Window& window) {
    const auto login = std::dynamic_pointer_cast<platform::declarative::HostingController>(window.rootViewController());
    if (!login) return false;
    platform::foundation::ManualClock clock;
    platform::declarative::Driver driver(login->host(), clock);
    driver.type(driver.find("login.username"), testsupport::testuser::kUserName);
    driver.type(driver.find("login.password"), testsupport::testuser::kPassword);
    driver.tap(driver.find("login.submit"));
    return true;
}

}  // namespace tarvelle::testing
