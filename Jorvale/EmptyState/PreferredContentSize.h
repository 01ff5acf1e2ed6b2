// How a home card's view controller reports the size it wants: the two constants hosts use, and the
// interface that reads a size from the in-memory image of a platform size value (two native-order
// doubles, width then height, 16 bytes).
//
// Thread safety: main thread, like the view controllers it changes.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Foundation/Data.h"

#include <string_view>

namespace platform::ui {
class ViewController;
}

namespace jorvale {

struct PreferredContentSizeConstants {
    PreferredContentSizeConstants() = delete;
    static constexpr std::string_view preferredContentSizeKey = "preferredContentSize";
    static constexpr double mobileHomeCardDefaultHeight = 244.667;
};

class JORVALE_EXPORT PreferredContentSizeConfigurable {
public:
    virtual ~PreferredContentSizeConfigurable() = default;
    virtual void configurePreferredContentSize(const platform::foundation::Data& buffer) = 0;
};

// What a view controller's configurePreferredContentSize does: sets its preferred content size to the
// width and height in the first 16 bytes of `buffer` (later bytes ignored), or to 0 by 0 when the buffer
// holds fewer than 16 bytes (empty or cut short); nothing past its end is read.
JORVALE_EXPORT void configurePreferredContentSize(platform::ui::ViewController& controller,
                                                  const platform::foundation::Data& buffer);

}  // namespace jorvale
