// What the application tells assistive technology, recorded: announcements and layout or screen changes
// are kept in posting order, nothing is spoken. Whether a screen reader runs is a setting tests choose.
// Owned by Application.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::ui {

class AccessibilityElement;
class View;

enum class AccessibilityNotification : uint8_t { announcement, layoutChanged, screenChanged };

// An announcement's text, or the view that focus moves to, or nothing.
using AccessibilityArgument = std::variant<std::monostate, std::string, std::weak_ptr<View>>;

struct PostedAccessibilityNotification {
    AccessibilityNotification kind;
    AccessibilityArgument argument;
};

class PLATFORM_UI_EXPORT AccessibilityCenter {
public:
    AccessibilityCenter() = default;
    AccessibilityCenter(const AccessibilityCenter&) = delete;
    AccessibilityCenter& operator=(const AccessibilityCenter&) = delete;

    bool isVoiceOverRunning() const { return voiceOverRunning_; }
    void setVoiceOverRunning(bool running);

    void post(AccessibilityNotification kind, AccessibilityArgument argument = {});
    // Everything posted, oldest first.
    const std::vector<PostedAccessibilityNotification>& posted() const { return posted_; }
    // The texts of the announcements posted, oldest first.
    std::vector<std::string> announcements() const;

    // The element the screen reader has in focus (set by tests); null when none or gone.
    std::shared_ptr<AccessibilityElement> focusedElement() const { return focused_.lock(); }
    void setFocusedElement(std::shared_ptr<AccessibilityElement> element);

private:
    bool voiceOverRunning_ = false;
    std::vector<PostedAccessibilityNotification> posted_;
    std::weak_ptr<AccessibilityElement> focused_;
};

}  // namespace platform::ui
