// What a tab bar shows for one tab: title, images, badge and identifier. Every view controller owns one
// (ViewController::tabBarItem()).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Image.h"

#include <optional>
#include <string>

namespace platform::ui {

struct TabBarItem {
    std::optional<std::string> title;
    std::optional<Image> image, selectedImage;
    int tag = 0;
    std::string accessibilityIdentifier;
    std::optional<std::string> badgeValue;
};

}  // namespace platform::ui
