// What a navigation bar shows while its controller is on top: the title and the bar button items.
// Every view controller owns one (ViewController::navigationItem()).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// Whether the item's title shows large: as the bar prefers, always or never.
enum class LargeTitleDisplayMode : uint8_t { automatic, always, never };

class PLATFORM_UI_EXPORT NavigationItem {
public:
    std::optional<std::string> title;  // none: the bar shows the controller's title
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems, rightBarButtonItems;
    bool hidesBackButton = false;
    LargeTitleDisplayMode largeTitleDisplayMode = LargeTitleDisplayMode::automatic;

    // The first item of each side; setting one replaces the side's items (none empties it).
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
};

}  // namespace platform::ui
