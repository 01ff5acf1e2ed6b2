// The host's help, feedback and log-sending screens, which the profile menu opens.
//
// Thread safety: called on the main thread.
#pragma once

#include "Wendrith/Export.h"

namespace wendrith {

class WENDRITH_EXPORT AppFeedbackManaging {
public:
    virtual ~AppFeedbackManaging() = default;

    virtual void showAppFeedback() = 0;
    virtual void sendLogs() = 0;
    virtual void showAppHelp() = 0;
};

}  // namespace wendrith
