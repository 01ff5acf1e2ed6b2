// What the application tells its delegate: it finished launching, which configuration a connecting
// scene session takes, which sessions were discarded, and a URL to open.
//
// Thread safety: called on the main thread.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Scene.h"

#include <string>
#include <vector>

namespace platform::ui {

class PLATFORM_UI_EXPORT ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Returns false when the launch cannot go on.
    virtual bool didFinishLaunching() = 0;
    virtual SceneConfiguration configurationForConnecting(const SceneSession& session) = 0;
    virtual void didDiscardSceneSessions(const std::vector<SceneSession>&) {}
    // Returns true when the URL was handled.
    virtual bool open(const std::string&) { return false; }
};

}  // namespace platform::ui
