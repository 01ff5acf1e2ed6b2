/*
 * Creates feedback controllers for the host, each fitted with the navigation and instrumentation
 * that the platform API holds at that moment.
 */
#include "Lorrimel/Classes/FeedbackService.h"

#include "Tessaline/PlatformAPI.h"

namespace lorrimel {

FeedbackService::FeedbackService(std::shared_ptr<FeedbackLogDelegate> logDelegate) : logDelegate_(std::move(logDelegate)) {}

void FeedbackService::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    platformAPI_ = std::move(platformAPI);
}

std::shared_ptr<FeedbackController> FeedbackService::createFeedbackController(
    std::weak_ptr<platform::ui::ViewController> presentationContext,
    std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate) const {
    // Without a platform API both arguments are null. A controller made before configure keeps
    // those nulls, because a later configure reaches only controllers made after it.
    return FeedbackController::create(std::move(presentationContext), std::move(completionDelegate),
                                      platformAPI_ ? platformAPI_->navigation() : nullptr,
                                      platformAPI_ ? platformAPI_->instrumentation() : nullptr, logDelegate_);
}

}  // namespace lorrimel
