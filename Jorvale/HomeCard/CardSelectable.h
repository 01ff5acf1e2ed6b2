// What a card or its content does when the user chooses it. The kit never calls it; hosts do.
//
// Thread safety: main thread, like the cards.
#pragma once

#include "Jorvale/Export.h"

namespace jorvale {

class JORVALE_EXPORT CardSelectable {
public:
    virtual ~CardSelectable() = default;
    virtual void onSelect() = 0;
};

}  // namespace jorvale
