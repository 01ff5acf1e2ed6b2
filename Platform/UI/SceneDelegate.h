// What the application tells a window scene's delegate: the scene connected (create its windows there),
// disconnected, became active, resigns active, enters the foreground or the background.
//
// Thread safety: called on the main thread.
#pragma once

#include "Platform/UI/Export.h"

namespace platform::ui {

class WindowScene;
struct SceneSession;

class PLATFORM_UI_EXPORT WindowSceneDelegate {
public:
    virtual ~WindowSceneDelegate() = default;

    virtual void sceneWillConnect(WindowScene& scene, const SceneSession& session) = 0;
    virtual void sceneDidDisconnect(WindowScene&) {}
    virtual void sceneDidBecomeActive(WindowScene&) {}
    virtual void sceneWillResignActive(WindowScene&) {}
    virtual void sceneWillEnterForeground(WindowScene&) {}
    virtual void sceneDidEnterBackground(WindowScene&) {}
};

}  // namespace platform::ui
