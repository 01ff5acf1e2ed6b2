// The vocabulary of home-card events: event names, attribute keys and locator values.
//
// Thread safety: constants; any thread.
#pragma once

#include <string_view>

namespace jorvale {

// Supplies the fixed strings from which the card instrumentation builds its events, so that
// markers and clicks share the same keys and page context. The strings are sent as written, so
// editing a value changes what the instrumentation service receives. They are string views, which
// is why callers wrap them in std::string where an owning string is needed.
struct CardInstrumentationConstants {
    // Deleted because the struct only groups static constants; no instance is ever needed.
    CardInstrumentationConstants() = delete;

    static constexpr std::string_view mobileHomeExited = "MobileHomeExited";
    static constexpr std::string_view navigatedTo = "navigatedTo";
    static constexpr std::string_view navigationId = "navigationId";
    static constexpr std::string_view mobileHome = "mobilehome";
    static constexpr std::string_view mobileHomeAction = "mobilehome-action";
    static constexpr std::string_view mobileHomeCardInteractions = "MobileHomeCardInteractions";
    static constexpr std::string_view devNameOrId = "devNameOrId";
    static constexpr std::string_view nativeMobileHome = "native:mobilehome";
    static constexpr std::string_view cardType = "cardType";
    static constexpr std::string_view hashValue = "hashValue";
    static constexpr std::string_view isExperimental = "isExperimental";
    static constexpr std::string_view experimentVersion = "experimentVersion";
    static constexpr std::string_view mobileHomeCardLoad = "MobileHomeCardLoad";
    static constexpr std::string_view actionsPerformed = "actionsPerformed";
    static constexpr std::string_view click = "click";
};

}  // namespace jorvale
