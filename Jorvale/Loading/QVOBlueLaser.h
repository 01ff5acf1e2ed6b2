// The light beam of the loading bar: a 300-point gradient (clear white, the colour, clear white, left to
// right) that starts two widths left of the view and, once swept, crosses it from beyond the left edge to
// beyond the right edge every 1.5 seconds without end. It draws nothing until a colour is applied.
//
// Thread safety: main thread only.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/View.h"

#include <memory>

namespace jorvale {

class JORVALE_EXPORT QVOBlueLaser : public platform::ui::View {
public:
    static constexpr double beamWidth = 300;

    // Clear background, clipped; the beam at x = -2 x width, 300 wide, as high as the view.
    explicit QVOBlueLaser(platform::ui::Rect frame);

    // Keeps `color` and sets the beam's colours to white with alpha 0, `color`, white with alpha 0.
    virtual void applyColor(const platform::ui::Color& color);
    // Adds the endless sweep (key path "position") to the beam, from (floor(-W/2), H/2) to
    // (floor(1.5 W), H/2) where W is the width plus 10 and H the height.
    virtual void startSweep();

    const platform::ui::Color& primaryColor() const { return primaryColor_; }
    platform::ui::GradientLayer& gradientLayer() const { return *gradientLayer_; }

    // Whether the sweep runs; the loading view sets it when it starts the sweep and clears it on hide.
    bool animating = false;

private:
    platform::ui::Color primaryColor_ = platform::ui::Color::clear();
    std::shared_ptr<platform::ui::GradientLayer> gradientLayer_ = std::make_shared<platform::ui::GradientLayer>();
};

}  // namespace jorvale
