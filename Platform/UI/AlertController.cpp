/*
 * Builds alerts as view controllers that carry a message, a style and a list of actions, each with
 * an optional handler.
 */
#include "Platform/UI/AlertController.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

AlertAction::AlertAction(std::string title, AlertActionStyle style, std::function<void(AlertAction&)> handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

void AlertAction::invokeHandler() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Calling an empty std::function would throw, hence the test.
    if (handler_) handler_(*this);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Null is dropped, so users of actions() need not check for it.
    if (action) actions_.push_back(std::move(action));
}

}  // namespace platform::ui
