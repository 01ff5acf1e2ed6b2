// One feedback flow over a view controller of the host: presents the enjoyment prompt and the composer,
// logs the prompt's answer and reports the course of the flow to the host's completion delegate.
// The presenting controller and the completion delegate are held weakly; the last prompt and composer are
// kept until the next. A composer the user swipes away reports a close.
//
// Thread safety: main thread only. Create with create().
#pragma once

#include "Lorrimel/Classes/FeedbackAlertCustomization.h"
#include "Lorrimel/Classes/FeedbackComposerCustomization.h"
#include "Lorrimel/Classes/FeedbackDelegates.h"
#include "Lorrimel/Export.h"
#include "Platform/UI/PresentationController.h"
#include "Tessaline/InstrumentationEvent.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class ViewController;
}
namespace tessaline {
class Instrumentation;
class Navigation;
}  // namespace tessaline

namespace lorrimel {

class FeedbackAlertViewController;
class FeedbackComposerViewController;

class LORRIMEL_EXPORT FeedbackController final : public FeedbackComposerViewControllerDelegate,
                                                 public platform::ui::AdaptivePresentationControllerDelegate,
                                                 public std::enable_shared_from_this<FeedbackController> {
public:
    static std::shared_ptr<FeedbackController> create(std::weak_ptr<platform::ui::ViewController> presentationContext,
                                                      std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate,
                                                      std::shared_ptr<tessaline::Navigation> navigation,
                                                      std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                                      std::shared_ptr<FeedbackLogDelegate> logDelegate);
    FeedbackController(const FeedbackController&) = delete;
    FeedbackController& operator=(const FeedbackController&) = delete;

    // Presents a new prompt over the presentation context (nothing when it is gone). Its answer opens the
    // composer of `composerCustomization` when the Bool of that answer is true and a customization is
    // given; otherwise the flow ends at the prompt.
    void showFeedbackAreYouEnjoyingPrompt(const FeedbackAlertCustomization& alertCustomization,
                                          std::optional<FeedbackComposerCustomization> composerCustomization,
                                          bool showFeedbackFormOnYes, bool showFeedbackFormOnNo,
                                          const std::string& instrumentationEventName);
    // The prompt's answer: reports it, logs the answer event, dismisses the prompt, then opens the
    // composer or reports the end of the flow.
    void onUserAlertSelection(FeedbackAlertSelection selection, bool showDialog);
    // Presents a new composer in a navigation controller (nothing when the context is gone). A given event
    // name replaces the stored one.
    void showFeedbackForm(const FeedbackComposerCustomization& customization,
                          const std::optional<std::string>& instrumentationEventName);
    // Both dismiss what the context presents and then run `completion`; nothing when the context is gone.
    void dismissFeedbackAlert(std::function<void()> completion);
    void dismissFeedbackForm(std::function<void()> completion);
    // The answer event: the stored name ("FeedbackAlertSelection" without one), {"Answer": "Yes"|"No"}.
    tessaline::InstrumentationEvent instrumentationEvent(FeedbackAlertSelection selection) const;

    void dismiss(bool didSend, std::function<bool()> completion) override;
    void presentationControllerDidDismiss(platform::ui::PresentationController& controller) override;

    const std::shared_ptr<FeedbackAlertViewController>& alertPromptVC() const { return alertPromptVC_; }
    const std::shared_ptr<FeedbackComposerViewController>& feedbackFormVC() const { return feedbackFormVC_; }
    const std::optional<std::string>& instrumentationEventName() const { return instrumentationEventName_; }

private:
    struct Token {};

public:
    FeedbackController(Token, std::weak_ptr<platform::ui::ViewController> presentationContext,
                       std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate,
                       std::shared_ptr<tessaline::Navigation> navigation,
                       std::shared_ptr<tessaline::Instrumentation> instrumentation,
                       std::shared_ptr<FeedbackLogDelegate> logDelegate);

private:
    void reportFeedbackEnd(bool feedbackSent);

    std::shared_ptr<FeedbackAlertViewController> alertPromptVC_;
    std::shared_ptr<FeedbackComposerViewController> feedbackFormVC_;
    const std::weak_ptr<platform::ui::ViewController> presentationContext_;
    const std::shared_ptr<tessaline::Navigation> navigation_;
    const std::shared_ptr<tessaline::Instrumentation> instrumentation_;
    const std::shared_ptr<FeedbackLogDelegate> logDelegate_;
    std::optional<FeedbackComposerCustomization> feedbackComposerCustomization_;
    const std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate_;
    std::optional<std::string> instrumentationEventName_;
};

}  // namespace lorrimel
