// The blue selection bubble that the joystick slides behind the bar's entries. It keeps the size it was
// made with as its natural size; idle, it stays in place but is invisible.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/View.h"
#include "Yarrowel/Export.h"

namespace yarrowel {

class YARROWEL_EXPORT ActionBubble : public platform::ui::View {
public:
    // Blue (0070D2), active, with `frame`'s size as its natural size.
    explicit ActionBubble(platform::ui::Rect frame);
    void didInit() override;

    bool inIdleMode() const { return inIdleMode_; }
    // Active: blue again.
    void normalMode();
    // Idle: clear, no border.
    void idleMode();

    platform::ui::Size intrinsicContentSize() const override { return identitySize_; }
    // Corner radius 20.
    void layoutSubviews() override;
    std::string debugName() const override { return "ActionBubble"; }

private:
    bool inIdleMode_ = false;
    platform::ui::Size identitySize_;
};

}  // namespace yarrowel
