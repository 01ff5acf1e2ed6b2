/*
 * Wraps the finished header in its insets.
 */
#include "Jorvale/HomeCard/MobileHomeCardEditMode.h"

#include "Platform/Declarative/Builders.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

declarative::Element homeCardEditModeLayout(declarative::Element header) {
    // The top inset sits on the header and the side insets on the stack, with none at the bottom.
    return declarative::vstack({declarative::Alignment::leading, 0}, std::move(header).padding(ui::Edges::top, 16))
        .padding(ui::EdgeInsets{0, 16, 0, 16});
}

}  // namespace jorvale
