// The protocols through which a feedback flow talks to the host, and the one through which a composer
// hands control back to its controller.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Classes/FeedbackAlertSelection.h"

#include <functional>
#include <string>

namespace lorrimel {

// The host's description of the device, the application and its logs, appended to each mail (held
// strongly).
class FeedbackLogDelegate {
public:
    virtual ~FeedbackLogDelegate() = default;
    virtual std::string deviceContextAndLogMetadataForEmail() = 0;
};

// The host's receiver of a flow's reports (held weakly), called in the order of the flow.
class FeedbackControllerCompletionDelegate {
public:
    virtual ~FeedbackControllerCompletionDelegate() = default;
    // The user answered the prompt.
    virtual void didSelectOption(FeedbackAlertSelection option) = 0;
    // The flow ended at the prompt; no composer follows.
    virtual void didFinishOnAlert() = 0;
    // The composer has gone: `feedbackSent` is true only when the navigation received the mail.
    virtual void didFinishOnFeedback(bool feedbackSent) = 0;
};

// Ends a composer (held weakly by it): dismisses it, runs `completion` once it has gone, then reports
// the end; `completion` answers whether it handed the mail to a navigation.
class FeedbackComposerViewControllerDelegate {
public:
    virtual ~FeedbackComposerViewControllerDelegate() = default;
    virtual void dismiss(bool didSend, std::function<bool()> completion) = 0;
};

}  // namespace lorrimel
