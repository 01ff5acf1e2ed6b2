/*
 * Draws a progress ring as two stacked circles, the full track below and the trimmed arc above,
 * both taken from the public fields as they stand when the body is built.
 */
#include "Jorvale/Loading/CircularProgressIndicatorView.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/Declarative/Builders.h"

#include <algorithm>

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

CircularProgressIndicatorView::CircularProgressIndicatorView(float progress, float lineWidth)
    : progress(progress), lineWidth(lineWidth) {}

const ui::Color& CircularProgressIndicatorView::barColor() { return ColorPalette::gray5(); }

const ui::Color& CircularProgressIndicatorView::progressColor() {
    // Built on the first call and kept, so the returned reference stays valid. Channels are scaled
    // from 0-255 to 0-1: 0x5A is 90, and 90 / 255 is about 0.353.
    static const ui::Color color(0x45 / 255.0, 0xC6 / 255.0, 0x5A / 255.0, 1);
    return color;
}

declarative::Element CircularProgressIndicatorView::body(declarative::BuildContext&) const {
    declarative::StrokeStyle track{barColor(), lineWidth, declarative::LineCap::butt, declarative::LineJoin::miter};
    declarative::StrokeStyle arc{progressColor(), lineWidth, declarative::LineCap::round, declarative::LineJoin::round};
    // Progress 0.25 trims to a quarter circle and 1.4 is cut to 1. A circle's path starts at three
    // o'clock, so the turn by -90 moves the start to the top. The animation is keyed on the uncut
    // progress.
    return declarative::zstack(declarative::Alignment::center, declarative::circle().stroke(track).opacity(0.3),
                               declarative::circle()
                                   .trim(0, std::min(double(progress), 1.0))
                                   .stroke(arc)
                                   .rotationEffect(-90)
                                   .animation(declarative::AnimationSpec::linear(), declarative::AnyValue(progress)));
}

}  // namespace jorvale
