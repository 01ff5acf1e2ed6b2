// The profile menu's feedback, send-logs and help commands. The feedback form comes from the
// registry's ("FeedbackService", 1) and shows over the presenting view controller (the top screen of
// the selected tab); this manager is the form's completion delegate and keeps its controller until the
// form is gone. Send Logs first closes what is presented over that screen (the menu) and opens the form
// once that dismissal has ended. Help opens the help page.
//
// The recipient and the help page are the main bundle's settings "TarvelleFeedbackRecipient" and
// "TarvelleHelpPageURL".
//
// Thread safety: main thread.
#pragma once

#include "Lorrimel/Classes/FeedbackComposerCustomization.h"
#include "Lorrimel/Classes/FeedbackDelegates.h"
#include "Tarvelle/Export.h"
#include "Wendrith/Classes/AppFeedbackManaging.h"

#include <memory>
#include <string>

namespace lorrimel {
class FeedbackController;
}

namespace tarvelle {

class ConfigurableApplication;

class TARVELLE_EXPORT AppFeedbackManager : public wendrith::AppFeedbackManaging,
                                           public lorrimel::FeedbackControllerCompletionDelegate,
                                           public std::enable_shared_from_this<AppFeedbackManager> {
public:
    static constexpr const char* kLogType = "Tarvelle/AppFeedbackManager";
    static constexpr const char* kRecipientKey = "TarvelleFeedbackRecipient";
    static constexpr const char* kHelpPageKey = "TarvelleHelpPageURL";

    static std::shared_ptr<AppFeedbackManager> make() { return std::shared_ptr<AppFeedbackManager>(new AppFeedbackManager); }
    AppFeedbackManager(const AppFeedbackManager&) = delete;
    AppFeedbackManager& operator=(const AppFeedbackManager&) = delete;

    void showAppFeedback() override;
    void sendLogs() override;
    // Opens the help page; nothing when the setting is not a valid URL.
    void showAppHelp() override;

    // Shows the form for this title, subject, recipient and intent. Without an application or a feedback
    // service logs an error line; without a presenting view controller does nothing.
    void showAppFeedback(const std::string& title, const std::string& subject, const std::string& emailRecipient,
                         lorrimel::FeedbackComposerCustomization::Intent intent);

    void didSelectOption(lorrimel::FeedbackAlertSelection option) override;
    void didFinishOnAlert() override;
    void didFinishOnFeedback(bool feedbackSent) override;

    std::weak_ptr<ConfigurableApplication> wendrithApp;
    const std::shared_ptr<lorrimel::FeedbackController>& feedbackController() const { return feedbackController_; }

private:
    AppFeedbackManager() = default;

    std::shared_ptr<lorrimel::FeedbackController> feedbackController_;
};

}  // namespace tarvelle
