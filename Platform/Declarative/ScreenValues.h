// Small values that the navigation, list, effect and task modifiers take: list styles, visibilities, the
// display mode of a navigation title, a shadow and a task's priority.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/UI/Color.h"

#include <cstdint>

namespace platform::declarative {

enum class ListStyle : uint8_t { automatic, plain, grouped, insetGrouped, sidebar };
enum class Visibility : uint8_t { automatic, visible, hidden };
enum class VerticalEdges : uint8_t { top = 1, bottom = 2, all = 3 };
// inlineMode: a small title in the bar; large: a large title under it.
enum class TitleDisplayMode : uint8_t { automatic, inlineMode, large };
// Recorded with a task; tasks here all start on the main queue.
enum class TaskPriority : uint8_t { inherited, userInitiated, utility, background };

// A shadow drawn under the content, offset by x and y.
struct ShadowSpec {
    ui::Color color = ui::Color::black();
    double radius = 0;
    double x = 0, y = 0;
};

}  // namespace platform::declarative
