// A control with a title, a title colour and an image per control state. A state without its own value
// shows the normal state's.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Control.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <map>
#include <optional>
#include <string>

namespace platform::ui {

enum class ButtonType : uint8_t { custom, system, close };

class PLATFORM_UI_EXPORT Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::custom);
    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    std::optional<std::string> title(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::normal);
    std::optional<Color> titleColor(ControlState state) const;
    void setImage(std::optional<Image> image, ControlState state = ControlState::normal);
    std::optional<Image> image(ControlState state) const;
    // The font of the title; a glow on touch (recorded); the space between the edges and the content.
    Font titleFont = Font::system(15);
    bool showsTouchWhenHighlighted = false;
    EdgeInsets contentEdgeInsets{};

private:
    template <class T>
    static std::optional<T> lookUp(const std::map<ControlState, T>& values, ControlState state);

    ButtonType type_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image> images_;
};

}  // namespace platform::ui
