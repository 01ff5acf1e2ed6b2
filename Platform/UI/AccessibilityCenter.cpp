/*
 * Records what the application tells assistive technology. Notifications gather in one list, from
 * which announcements() picks the texts.
 */
#include "Platform/UI/AccessibilityCenter.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

void AccessibilityCenter::setVoiceOverRunning(bool running) {
    DISPATCH_ASSERT_MAIN_THREAD();
    voiceOverRunning_ = running;
}

void AccessibilityCenter::post(AccessibilityNotification kind, AccessibilityArgument argument) {
    DISPATCH_ASSERT_MAIN_THREAD();
    posted_.push_back(PostedAccessibilityNotification{kind, std::move(argument)});
}

void AccessibilityCenter::setFocusedElement(std::shared_ptr<AccessibilityElement> element) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Kept weakly, so focus does not keep an element alive.
    focused_ = element;
}

std::vector<std::string> AccessibilityCenter::announcements() const {
    std::vector<std::string> texts;
    for (const auto& notification : posted_) {
        const auto* text = std::get_if<std::string>(&notification.argument);
        // Both tests are needed: a layoutChanged carrying a string is skipped, and so is an
        // announcement without one.
        if (notification.kind == AccessibilityNotification::announcement && text) texts.push_back(*text);
    }
    return texts;
}

}  // namespace platform::ui
