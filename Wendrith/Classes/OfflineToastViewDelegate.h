// The owner of a shell toast, told about the user's two gestures on it.
//
// Thread safety: main thread.
#pragma once

#include "Wendrith/Export.h"

#include <string>

namespace wendrith {

class WENDRITH_EXPORT OfflineToastViewDelegate {
public:
    virtual ~OfflineToastViewDelegate() = default;

    // The user tapped a toast that carries a link.
    virtual void openURL(const std::string& urlString) = 0;
    // The user tapped the close button; the owner takes the toast off the screen.
    virtual void removeToastFromView() = 0;
};

}  // namespace wendrith
