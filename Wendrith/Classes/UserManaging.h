// What the host does for the shell's user: the profile menu asks it to end the session (after its own
// confirmation) or to show the account switcher. The host owns sign-in and sign-out.
//
// Thread safety: called on the main thread.
#pragma once

#include "Wendrith/Export.h"

namespace wendrith {

class WENDRITH_EXPORT UserManaging {
public:
    virtual ~UserManaging() = default;

    // Ends the signed-in user's session.
    virtual void logout() = 0;
    virtual void showChangeAccount() = 0;
};

}  // namespace wendrith
