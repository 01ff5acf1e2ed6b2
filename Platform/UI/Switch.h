// An on/off control. A user's toggle (the test driver's setOn) changes the value, then sends
// valueChanged; setting the value in code sends nothing.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Export.h"

#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT Switch : public Control {
public:
    bool isOn() const { return on_; }
    // `animated` is recorded nowhere.
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;

private:
    bool on_ = false;
};

}  // namespace platform::ui
