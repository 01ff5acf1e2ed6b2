// The composition root's teardown as the host adapters call it: a reset, with or without a rebuild, and
// a rebuild alone.
//
// Thread safety: see the implementation (ApplicationContainer).
#pragma once

#include "Tarvelle/Export.h"

#include <functional>

namespace tarvelle {

class TARVELLE_EXPORT ApplicationResetting {
public:
    virtual ~ApplicationResetting() = default;

    // Tears the running application down; with `shouldReload`, then triggers a rebuild. `completion`
    // runs on the main queue once the reset's steps have run.
    virtual void reset(bool shouldReload, std::function<void()> completion = {}) = 0;
    // Triggers a rebuild of the application for the current user, without a reset.
    virtual void reloadApplication() = 0;
};

}  // namespace tarvelle
