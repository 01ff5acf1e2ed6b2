// A declarative progress ring: a full grey track (gray5 at opacity 0.3) and, over it, a green (45C65A) arc
// from twelve o'clock clockwise over min(progress, 1) of the circle, both stroked `lineWidth` wide. Changes
// of the arc are animated linearly.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"

namespace jorvale {

class JORVALE_EXPORT CircularProgressIndicatorView final : public platform::declarative::Component {
public:
    CircularProgressIndicatorView(float progress, float lineWidth);

    static const platform::ui::Color& barColor();
    static const platform::ui::Color& progressColor();

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    float progress;
    float lineWidth;
};

}  // namespace jorvale
