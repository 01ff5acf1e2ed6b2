// The keys of a quick action's display attributes, as the quick action service writes them.
#pragma once

#include <string_view>

namespace pellimore {

enum class QuickActionAttributes { label, imageURL, primaryColor, iconWidth, iconHeight };

// "label", "imageURL", "primaryColor", "iconWidth" or "iconHeight".
constexpr std::string_view rawValue(QuickActionAttributes key) {
    switch (key) {
        case QuickActionAttributes::label: return "label";
        case QuickActionAttributes::imageURL: return "imageURL";
        case QuickActionAttributes::primaryColor: return "primaryColor";
        case QuickActionAttributes::iconWidth: return "iconWidth";
        case QuickActionAttributes::iconHeight: return "iconHeight";
    }
    return "label";
}

}  // namespace pellimore
