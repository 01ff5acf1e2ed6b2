// Scenes: a scene session (one connection of the application's interface, with its role), the
// configuration an application picks for it (a name and the scene delegate's class name) and the window
// scene, which owns its delegate and keeps the windows attached to it.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Window;
class WindowSceneDelegate;

inline constexpr const char* kWindowApplicationSessionRole = "UIWindowSceneSessionRoleApplication";

struct SceneSession {
    std::string persistentIdentifier;
    std::string role;
    bool operator==(const SceneSession&) const = default;
};

struct SceneConfiguration {
    std::string name;
    std::string sessionRole;
    // The class, by name, that the application's registry makes the scene's delegate from.
    std::string delegateClassName;
    bool operator==(const SceneConfiguration&) const = default;
};

class PLATFORM_UI_EXPORT WindowScene {
public:
    WindowScene(SceneSession session, Rect bounds) : session_(std::move(session)), bounds_(bounds) {}
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;

    const SceneSession& session() const { return session_; }
    // The bounds of the scene's coordinate space.
    Rect bounds() const { return bounds_; }

    std::shared_ptr<WindowSceneDelegate> delegate;

    // Keeps `window` as one of the scene's windows.
    void attach(std::shared_ptr<Window> window) { windows_.push_back(std::move(window)); }
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

private:
    SceneSession session_;
    Rect bounds_;
    std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace platform::ui
