// Hears how loads of a web view's main frame go: started, committed (the new page replaced the old
// one), finished or failed.
//
// Observers are separate from the navigation policy delegate: replacing the delegate does not stop
// them hearing failures. A web view holds its observers weakly, in the order they were added.
//
// Thread safety: called on the main thread.
#pragma once

#include "Platform/Web/Export.h"

#include <string>

namespace platform::web {

struct PLATFORM_WEB_EXPORT LoadFailure {
    // The address that failed to load.
    std::string urlText;
    // The engine's text for the failure.
    std::string description;
    // True when the load was stopped rather than failed: a newer load replaced it, or a policy decision
    // cancelled it. The current page stays in place then.
    bool cancelled = false;
};

class PLATFORM_WEB_EXPORT MainFrameLoadObserver {
public:
    virtual ~MainFrameLoadObserver() = default;

    virtual void loadDidStart(const std::string& /*urlText*/) {}
    virtual void loadDidCommit(const std::string& /*urlText*/) {}
    virtual void loadDidFinish(const std::string& /*urlText*/) {}
    virtual void loadDidFail(const LoadFailure& /*failure*/) {}
};

}  // namespace platform::web
