// A control with a title, a title colour and an image per control state. A state without its own value
// shows the normal state's.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Control.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"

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
    // The label whose font and alignment the title is shown with, made on first use; the title's text
    // stays title(state).
    std::shared_ptr<Label> titleLabel();
    // Space between the button's edges and its title and image.
    // A glow on touch (recorded); the space between the edges and the content.
    bool showsTouchWhenHighlighted = false;
    EdgeInsets contentEdgeInsets{};
    // Whether the image darkens while highlighted (recorded); the space around the title alone.
    bool adjustsImageWhenHighlighted = true;
    EdgeInsets titleEdgeInsets{};

private:
    template <class T>
    static std::optional<T> lookUp(const std::map<ControlState, T>& values, ControlState state);

    ButtonType type_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image> images_;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform::ui
