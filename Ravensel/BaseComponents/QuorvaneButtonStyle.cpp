#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"

#include "Ravensel/Extensions/ColorHex.h"

namespace ravensel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

dcl::Element QuorvaneButtonStyle::makeBody(const dcl::ButtonStyleConfiguration& configuration) const {
    static const ui::Color pressed = colorFromHex("#E5E5E5");
    return dcl::Element(configuration.label)
        .background(configuration.isPressed ? pressed : ui::Color::white(), ui::Edges::all);
}

}  // namespace ravensel
