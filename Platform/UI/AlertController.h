// An alert or action sheet: a presented controller with a title, a message and actions. It is presented
// like any controller (over the full screen, never swiped away by the user). A user's choice of an action
// (the test driver's tapAlertAction) dismisses the alert first; the action's handler runs when that
// dismissal has ended.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class AlertStyle : uint8_t { alert, actionSheet };
enum class AlertActionStyle : uint8_t { defaultStyle, cancel, destructive };

class PLATFORM_UI_EXPORT AlertAction : public std::enable_shared_from_this<AlertAction> {
public:
    AlertAction(std::string title, AlertActionStyle style, std::function<void(AlertAction&)> handler = {});
    AlertAction(const AlertAction&) = delete;
    AlertAction& operator=(const AlertAction&) = delete;

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled = true;
    // Runs the handler, if any.
    void invokeHandler();

private:
    std::string title_;
    AlertActionStyle style_;
    std::function<void(AlertAction&)> handler_;
};

class PLATFORM_UI_EXPORT AlertController : public ViewController {
public:
    // The title becomes the controller's title.
    AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertStyle style);

    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction;
    AlertStyle preferredStyle() const { return style_; }
    const std::optional<std::string>& message() const { return message_; }

private:
    std::optional<std::string> message_;
    AlertStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
};

}  // namespace platform::ui
