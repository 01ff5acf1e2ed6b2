/*
 * Opens the feedback form or the help page for the menu's commands. Both form commands end in the
 * four-argument showAppFeedback, which looks up the application, its feedback service and the
 * presenting view controller afresh on each call. The controller it makes stays in
 * feedbackController_ until one of the two finish callbacks drops it.
 */
#include "Tarvelle/Sources/AppFeedbackManager.h"

#include "Lorrimel/Classes/FeedbackController.h"
#include "Lorrimel/Classes/FeedbackService.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ViewController.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/PresentingViewController.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"

namespace tarvelle {

namespace {

using Intent = lorrimel::FeedbackComposerCustomization::Intent;

// A key that is absent or holds something other than a string reads as an empty string, so callers
// get no separate sign of a missing setting.
std::string setting(const char* key) {
    const auto value = platform::foundation::Bundle::main()->objectForInfoDictionaryKey(key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

void AppFeedbackManager::showAppFeedback() {
    showAppFeedback(localized("feedback-title"), localized("feedback-subject"), setting(kRecipientKey),
                    Intent::Feedback);
}

void AppFeedbackManager::sendLogs() {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto presenting = presentingViewController(wendrithApp.lock());
    if (!presenting) return;
    // A presentation is refused while another is under way, so the form waits for the menu to go.
    presenting->dismiss(true, [weakSelf = weak_from_this()] {
        // The dismissal holds the manager weakly: if the manager is gone when it ends, no form
        // opens.
        if (const auto self = weakSelf.lock()) {
            self->showAppFeedback(localized("send-logs-title"), localized("send-logs-subject"),
                                  setting(kRecipientKey), Intent::Issue);
        }
    });
}

void AppFeedbackManager::showAppHelp() {
    const auto url = platform::foundation::URL::fromString(setting(kHelpPageKey));
    if (!url) return;
    platform::ui::Application::shared().open(url->absoluteString());
}

void AppFeedbackManager::showAppFeedback(const std::string& title, const std::string& subject,
                                         const std::string& emailRecipient, Intent intent) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto app = wendrithApp.lock();
    const auto service = app ? std::dynamic_pointer_cast<lorrimel::FeedbackService>(
                                   app->getService(lorrimel::FeedbackService::serviceIdentifier()))
                             : nullptr;
    // The pointer is null when the application is gone, and also when the object found under the
    // identifier is not a FeedbackService.
    if (!service) {
        AppLogger::log("Could not locate feedback service, this should not happen.", LogType::error, kLogType);
        return;
    }
    const auto presenting = presentingViewController(app);
    if (!presenting) return;
    lorrimel::FeedbackComposerCustomization customization{title, {}, subject, emailRecipient, intent};
    // Stored before the form is shown, so a finish callback finds the controller to release. A
    // further call replaces the controller kept here.
    feedbackController_ = service->createFeedbackController(presenting, weak_from_this());
    feedbackController_->showFeedbackForm(customization, std::nullopt);
}

void AppFeedbackManager::didSelectOption(lorrimel::FeedbackAlertSelection) {}

void AppFeedbackManager::didFinishOnAlert() { feedbackController_.reset(); }

// The result is not read: sent or not, the controller is released.
void AppFeedbackManager::didFinishOnFeedback(bool) { feedbackController_.reset(); }

}  // namespace tarvelle
