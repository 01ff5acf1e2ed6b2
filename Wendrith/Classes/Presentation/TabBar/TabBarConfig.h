// The tab bar's configuration: its tabs in order and three colours, which configurations made from a
// layout document leave empty (the tab bar controller then uses its defaults).
//
// Thread safety: a value.
#pragma once

#include "Platform/UI/Color.h"
#include "Wendrith/Classes/Presentation/TabBar/TabConfig.h"

#include <optional>
#include <utility>
#include <vector>

namespace wendrith {

struct TabBarConfig {
    explicit TabBarConfig(std::vector<TabConfig> tabs) : tabs(std::move(tabs)) {}

    std::optional<platform::ui::Color> selectedColor;
    std::optional<platform::ui::Color> unselectedColor;
    std::optional<platform::ui::Color> backgroundColor;
    std::vector<TabConfig> tabs;
};

}  // namespace wendrith
