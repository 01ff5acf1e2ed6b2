// A button of a navigation bar or toolbar: a title, an image or a system item, with a style, an enabled
// flag and a tint, and the closure a tap runs.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

enum class BarButtonStyle : uint8_t { plain, done };
enum class SystemItem : uint8_t { close, done, cancel, add };

class PLATFORM_UI_EXPORT BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    BarButtonItem(std::string title, BarButtonStyle style, std::function<void()> action);
    BarButtonItem(std::optional<Image> image, BarButtonStyle style, std::function<void()> action);
    BarButtonItem(SystemItem item, std::function<void()> action);
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;

    std::optional<std::string> title;
    std::optional<Image> image;
    std::optional<SystemItem> systemItem;
    BarButtonStyle style = BarButtonStyle::plain;
    bool isEnabled = true;
    std::optional<Color> tintColor;
    std::string accessibilityIdentifier, accessibilityLabel;

    // What a tap does: runs the action; nothing when the item is disabled.
    void trigger();

private:
    std::function<void()> action_;
};

}  // namespace platform::ui
