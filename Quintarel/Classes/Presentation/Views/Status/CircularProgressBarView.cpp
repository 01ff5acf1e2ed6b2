/*
 * Draws a progress ring as two circles stroked at the same width, the trimmed arc stacked over a
 * faint full track, from values fixed at construction.
 */
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"

#include "Platform/Declarative/Builders.h"

#include <algorithm>

namespace quintarel {

namespace dcl = platform::declarative;

CircularProgressBarView::CircularProgressBarView(float progress, float lineWidth, platform::ui::Color barColor,
                                                 platform::ui::Color progressColor)
    : progress(progress), lineWidth(lineWidth), barColor(barColor), progressColor(progressColor) {}

dcl::Element CircularProgressBarView::body(dcl::BuildContext&) const {
    const dcl::StrokeStyle track{barColor, lineWidth, dcl::LineCap::butt, dcl::LineJoin::miter, 10};
    const dcl::StrokeStyle arc{progressColor, lineWidth, dcl::LineCap::round, dcl::LineJoin::round, 10};
    // Progress above 1 is capped, so an overshoot still draws one full circle. With 0.25 the trim
    // keeps the first quarter, and the turn by -90 degrees makes it run from twelve to three
    // o'clock.
    return dcl::zstack(dcl::Alignment::center, dcl::circle().stroke(track).opacity(0.3),
                       dcl::circle()
                           .trim(0, std::min(static_cast<double>(progress), 1.0))
                           .stroke(arc)
                           .rotationEffect(-90)
                           .animation(dcl::AnimationSpec::linear(), dcl::AnyValue(progress)));
}

}  // namespace quintarel
