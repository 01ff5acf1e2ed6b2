/*
 * Runs the feedback flow on top of a host's view controller: an enjoyment prompt, then, depending
 * on the answer, a mail composer. An answer is reported to the completion delegate and logged, the
 * prompt is dismissed, and only then is the composer shown or the flow ended. The composer ends
 * through dismiss or through the presentation's own dismissal, both of which lead to
 * reportFeedbackEnd. The host's context and the completion delegate are held weakly, so each use
 * locks them first and does nothing when they are gone.
 */
#include "Lorrimel/Classes/FeedbackController.h"

#include "Lorrimel/ViewControllers/FeedbackAlertViewController.h"
#include "Lorrimel/ViewControllers/FeedbackComposerViewController.h"
#include "Outside/Marrowind/StandardIcon.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Tessaline/Instrumentation.h"

namespace lorrimel {

namespace ui = platform::ui;

namespace {

// In points. The icon is drawn at 44 * 3 = 132 pixels and decoded at 3 pixels a point, which
// brings it back to 44 points.
constexpr double kPromptIconSize = 44;

// The design system's image of the standard icon `type`; none when it has none.
std::optional<ui::Image> standardIcon(QVDSIconStandardType type) {
    // Drawn at three pixels a point, so that it stays sharp on the screen's scale.
    constexpr double kPixelsPerPoint = 3;
    auto drawn = outside::marrowind::qvdsIconStandard(type, std::nullopt, std::nullopt,
                                                      static_cast<int>(kPromptIconSize * kPixelsPerPoint));
    if (!drawn) return std::nullopt;
    // The scale must match the one used for drawing, or the image would take up a different size
    // in points than the kPromptIconSize recorded with it.
    auto pixels = ui::ImageCodec::decode(drawn->data(), kPixelsPerPoint);
    return ui::Image::designSystem(ui::DesignSystemIcon{ui::DesignSystemIcon::Family::standard, type, std::nullopt,
                                                        std::nullopt, kPromptIconSize},
                                   std::move(pixels));
}

}  // namespace

std::shared_ptr<FeedbackController> FeedbackController::create(
    std::weak_ptr<ui::ViewController> presentationContext,
    std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate, std::shared_ptr<tessaline::Navigation> navigation,
    std::shared_ptr<tessaline::Instrumentation> instrumentation, std::shared_ptr<FeedbackLogDelegate> logDelegate) {
    // The controller has to live in a shared_ptr, because the prompt's callbacks and the delegate
    // links come from shared_from_this and weak_from_this.
    return std::make_shared<FeedbackController>(Token{}, std::move(presentationContext), std::move(completionDelegate),
                                                std::move(navigation), std::move(instrumentation), std::move(logDelegate));
}

FeedbackController::FeedbackController(Token, std::weak_ptr<ui::ViewController> presentationContext,
                                       std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate,
                                       std::shared_ptr<tessaline::Navigation> navigation,
                                       std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                       std::shared_ptr<FeedbackLogDelegate> logDelegate)
    : presentationContext_(std::move(presentationContext)),
      navigation_(std::move(navigation)),
      instrumentation_(std::move(instrumentation)),
      logDelegate_(std::move(logDelegate)),
      completionDelegate_(std::move(completionDelegate)) {}

void FeedbackController::showFeedbackAreYouEnjoyingPrompt(const FeedbackAlertCustomization& alertCustomization,
                                                          std::optional<FeedbackComposerCustomization> composerCustomization,
                                                          bool showFeedbackFormOnYes, bool showFeedbackFormOnNo,
                                                          const std::string& instrumentationEventName) {
    // Kept until the user answers: onUserAlertSelection opens the composer from this value, and
    // without one it ends the flow at the prompt even when a form was asked for.
    feedbackComposerCustomization_ = std::move(composerCustomization);
    instrumentationEventName_ = instrumentationEventName;
    alertPromptVC_ = ui::make<FeedbackAlertViewController>();
    alertPromptVC_->config(alertCustomization.text, standardIcon(alertCustomization.icon), alertCustomization.iconBackground);
    alertPromptVC_->setModalPresentationStyle(ui::ModalPresentationStyle::currentContext);
    alertPromptVC_->setModalTransitionStyle(ui::ModalTransitionStyle::crossDissolve);
    // The controller holds the prompt and the prompt holds these callbacks, so a strong capture
    // would form a cycle that keeps both alive.
    std::weak_ptr<FeedbackController> weak = shared_from_this();
    alertPromptVC_->onYes = [weak, showFeedbackFormOnYes] {
        if (auto self = weak.lock()) self->onUserAlertSelection(FeedbackAlertSelection::Yes, showFeedbackFormOnYes);
    };
    alertPromptVC_->onNo = [weak, showFeedbackFormOnNo] {
        if (auto self = weak.lock()) self->onUserAlertSelection(FeedbackAlertSelection::No, showFeedbackFormOnNo);
    };
    if (auto context = presentationContext_.lock()) context->present(alertPromptVC_, true);
}

void FeedbackController::onUserAlertSelection(FeedbackAlertSelection selection, bool showDialog) {
    // The delegate hears the answer before the prompt is dismissed; didFinishOnAlert or the
    // composer follows only after the dismissal.
    if (auto delegate = completionDelegate_.lock()) delegate->didSelectOption(selection);
    if (instrumentation_) instrumentation_->logEvent(instrumentationEvent(selection));
    // The strong capture keeps the controller alive until the dismissal ends, so the next step
    // still happens if the host lets go of it meanwhile. The form waits for the completion because
    // the same context presents both.
    dismissFeedbackAlert([self = shared_from_this(), showDialog] {
        if (showDialog && self->feedbackComposerCustomization_) {
            // Passing no event name keeps the one stored by the prompt.
            self->showFeedbackForm(*self->feedbackComposerCustomization_, std::nullopt);
        } else if (auto delegate = self->completionDelegate_.lock()) {
            delegate->didFinishOnAlert();
        }
    });
}

void FeedbackController::dismissFeedbackAlert(std::function<void()> completion) {
    // The completion runs only through the context. If that is gone, the completion is dropped,
    // and after an answer neither the composer nor didFinishOnAlert follows.
    if (auto context = presentationContext_.lock()) context->dismiss(true, std::move(completion));
}

void FeedbackController::dismissFeedbackForm(std::function<void()> completion) {
    if (auto context = presentationContext_.lock()) context->dismiss(true, std::move(completion));
}

void FeedbackController::showFeedbackForm(const FeedbackComposerCustomization& customization,
                                          const std::optional<std::string>& instrumentationEventName) {
    // Replaces the stored name only when one is given, so a form opened directly can set its own.
    if (instrumentationEventName) instrumentationEventName_ = instrumentationEventName;
    ui::NavigationBarAppearance appearance;
    appearance.background = ui::NavigationBarAppearance::Background::opaque;
    appearance.backgroundColor = ui::Color::white();
    feedbackFormVC_ = ui::make<FeedbackComposerViewController>();
    feedbackFormVC_->navigation = navigation_;
    feedbackFormVC_->delegate = weak_from_this();
    feedbackFormVC_->contextProvider = logDelegate_;
    feedbackFormVC_->customization = customization;
    auto navigationController = ui::make<ui::NavigationController>(feedbackFormVC_);
    // The same appearance serves both states of the bar, so it stays opaque white whether or not
    // content is scrolled beneath it.
    navigationController->navigationBar().standardAppearance = appearance;
    navigationController->navigationBar().scrollEdgeAppearance = appearance;
    auto context = presentationContext_.lock();
    // Without a context nothing is shown and the delegate is not told, though feedbackFormVC_
    // already holds the new form.
    if (!context) return;
    context->present(navigationController, true);
    // Set after present, once the navigation controller can have a presentation controller. It
    // routes a dismissal reported by the presentation to presentationControllerDidDismiss.
    if (auto presentation = navigationController->presentationController()) presentation->delegate = weak_from_this();
}

// Builds the event for an answer. With no stored name, a No gives the event
// "FeedbackAlertSelection" with {"Answer": "No"}.
tessaline::InstrumentationEvent FeedbackController::instrumentationEvent(FeedbackAlertSelection selection) const {
    return tessaline::InstrumentationEvent(
        instrumentationEventName_.value_or("FeedbackAlertSelection"),
        platform::foundation::JSON{{"Answer", selection == FeedbackAlertSelection::Yes ? "Yes" : "No"}},
        tessaline::InstrumentationEvent::SchemaType::interaction, tessaline::InstrumentationEvent::EventType::user,
        std::nullopt, tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt),
        std::nullopt, std::nullopt);
}

// Ends a composer: once the context has dismissed it, runs `completion` (which hands the mail over), then
// reports the feedback as sent only when the mail reached a navigation.
void FeedbackController::dismiss(bool didSend, std::function<bool()> completion) {
    auto context = presentationContext_.lock();
    // With the context gone, neither the completion nor the report runs.
    if (!context) return;
    std::weak_ptr<FeedbackController> weak = weak_from_this();
    // The completion is captured by itself and the controller weakly, so the mail is still handed
    // over when the controller has gone; only the report is skipped.
    context->dismiss(true, [weak, didSend, completion = std::move(completion)] {
        // Runs whatever didSend says, and before the two are combined. With didSend true, a
        // completion that returns false, or an empty one, still reports false.
        const bool handedOver = completion ? completion() : false;
        if (auto self = weak.lock()) self->reportFeedbackEnd(didSend && handedOver);
    });
}

// A composer closed this way has handed over no mail through dismiss, so it ends as not sent.
void FeedbackController::presentationControllerDidDismiss(ui::PresentationController&) { reportFeedbackEnd(false); }

void FeedbackController::reportFeedbackEnd(bool feedbackSent) {
    if (auto delegate = completionDelegate_.lock()) delegate->didFinishOnFeedback(feedbackSent);
}

}  // namespace lorrimel
