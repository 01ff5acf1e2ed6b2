// The host's side of the shell's lifetime: rebuilding the runtime, clearing cached data, the versions the
// settings screen lists and the record-data lifetime. The shell passes the one delegate it is given down
// to the profile menu and the settings screen, and holds it weakly.
//
// Thread safety: called on the main thread; `clearCache`'s completion comes back on the main queue.
#pragma once

#include "Platform/Dispatch/OnceCallback.h"
#include "Wendrith/Classes/SettingsVersionInfo.h"
#include "Wendrith/Export.h"

#include <cstdint>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT AppHostDelegate {
public:
    virtual ~AppHostDelegate() = default;

    // Rebuilds the runtime and the application.
    virtual void reload() = 0;
    // Clears cached data; the host's reset rebuilds the application. `completion` runs once, on the main
    // queue, when the clear has ended.
    virtual void clearCache(platform::dispatch::OnceCallback<void()> completion) = 0;
    // The version list's rows, in order.
    virtual std::vector<SettingsVersionInfo> versionInfo() = 0;
    // Sets the record and metadata time to live of the data service; the shell itself never calls it.
    virtual void setTTL(std::int64_t ttl) = 0;
};

}  // namespace wendrith
