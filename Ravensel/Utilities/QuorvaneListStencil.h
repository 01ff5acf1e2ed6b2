// A self-animating placeholder of a record list: a title bar and `size` skeleton rows (an icon square and
// two bars each), each row followed by a flexible space so that extra height is shared out between the
// rows. It starts transparent and, once on screen, fades in over 1.25 seconds, again and again (a repeated
// fade-in, not a back-and-forth pulse). A negative size counts as 0.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneListStencil final : public platform::declarative::Component {
public:
    explicit QuorvaneListStencil(int size) : size(size) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const int size;
};

}  // namespace ravensel
