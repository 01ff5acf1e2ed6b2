// The registry service "FeedbackService" (version 1) through which the host starts feedback flows: it
// keeps the host's log delegate and its platform API, and makes one controller per flow.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Classes/FeedbackController.h"
#include "Lorrimel/Export.h"
#include "Tessaline/Service.h"

#include <memory>

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackService : public tessaline::Service {
public:
    explicit FeedbackService(std::shared_ptr<FeedbackLogDelegate> logDelegate);
    FeedbackService(const FeedbackService&) = delete;
    FeedbackService& operator=(const FeedbackService&) = delete;

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"FeedbackService", 1}; }
    // Keeps `platformAPI`, replacing an earlier one.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;
    // A new controller with the platform API's navigation and instrumentation (none before configure)
    // and the service's log delegate; the service keeps no reference to it.
    std::shared_ptr<FeedbackController> createFeedbackController(
        std::weak_ptr<platform::ui::ViewController> presentationContext,
        std::weak_ptr<FeedbackControllerCompletionDelegate> completionDelegate) const;

    const std::shared_ptr<tessaline::PlatformAPI>& platformAPI() const { return platformAPI_; }

private:
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::shared_ptr<FeedbackLogDelegate> logDelegate_;
};

}  // namespace lorrimel
