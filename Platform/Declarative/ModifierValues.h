// Small values that modifiers take: frames, stroke styles, recorded animations and the enumerations of
// text, image, button and accessibility modifiers.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/ElementSpecs.h"
#include "Platform/Declarative/Export.h"
#include "Platform/UI/Color.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace platform::declarative {

// The platform's padding where `padding()` names no length, and a stack's spacing where its spec names none.
inline constexpr double kDefaultPadding = 16;
inline constexpr double kDefaultStackSpacing = 8;

// Fixed and flexible dimensions of a frame; absent dimensions follow the content.
struct FrameSpec {
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    std::optional<double> width{}, height{}, minWidth{}, idealWidth{}, maxWidth{};
    std::optional<double> minHeight{}, idealHeight{}, maxHeight{};
    Alignment alignment{};
};

enum class LineCap : uint8_t { butt, round, square };
enum class LineJoin : uint8_t { miter, round, bevel };

struct StrokeStyle {
    ui::Color color = ui::Color::black();
    double lineWidth = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash{};
};

enum class TextAlignment : uint8_t { leading, center, trailing };
enum class ContentMode : uint8_t { fit, fill };
enum class BuiltinButtonStyle : uint8_t { automatic, plain, borderless, bordered };
enum class ChildBehavior : uint8_t { ignore, contain, combine };

// An animation as data: recorded with the change it animates, never run.
struct PLATFORM_DECLARATIVE_EXPORT AnimationSpec {
    enum class Curve : uint8_t { defaultCurve, linear, easeIn, easeOut, easeInOut, spring };
    Curve curve = Curve::defaultCurve;
    double duration = 0.35;
    bool repeatForever = false;
    bool autoreverses = true;
    // A spring's response (seconds), damping fraction and blend duration; 0 for the other curves.
    double response = 0, dampingFraction = 0, blendDuration = 0;
    // How many times faster than normal it plays.
    double speed = 1;
    bool operator==(const AnimationSpec&) const = default;

    static AnimationSpec easeOut(double duration);
    static AnimationSpec easeInOut(double duration);
    static AnimationSpec linear(double duration = 0.35);
    static AnimationSpec spring(double response, double dampingFraction, double blendDuration);
    AnimationSpec repeatingForever(bool autoreverses = true) const;
    AnimationSpec atSpeed(double speed) const;
};

}  // namespace platform::declarative
