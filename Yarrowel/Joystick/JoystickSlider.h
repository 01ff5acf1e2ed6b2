// The joystick's optional strip: a white slider, hidden until a gesture begins, holding a thin bar in the
// accent colour with a dark indicator that follows the finger.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/View.h"
#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Export.h"

#include <memory>

namespace yarrowel {

class YARROWEL_EXPORT JoystickSliderBar : public platform::ui::View {
public:
    JoystickSliderBar();
    void didInit() override;

    std::shared_ptr<platform::ui::View> indicator() const { return indicator_; }
    // Puts the indicator's left edge at x - its width / 2, kept inside the bar.
    void moveIndicator(double x);
    // The indicator keeps its width and takes the bar's full height.
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::View> indicator_;
};

class YARROWEL_EXPORT JoystickSlider : public platform::ui::View {
public:
    explicit JoystickSlider(std::shared_ptr<const YarrowelAppearance> appearance);
    void didInit() override;

    std::shared_ptr<JoystickSliderBar> bar() const { return bar_; }
    // Also sets the bar's frame as its constraints describe: 0.8 of the width, 5 points high, centred.
    void layoutSubviews() override;

private:
    std::shared_ptr<JoystickSliderBar> bar_;
    std::shared_ptr<const YarrowelAppearance> apperance_;
};

}  // namespace yarrowel
