// Makes bridges that expose plugins to script.
//
// Thread safety: may be called from any thread.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/JSContextBridge.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Script/ScriptContext.h"

#include <memory>
#include <vector>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT BridgeBuilder {
public:
    BridgeBuilder() = delete;

    // Binds every plugin, in order, and installs their methods in `context` as
    // `__cumulex.plugins.<namespace>.<method>` (read-only properties). The methods run on the context's
    // own queue, which is the bridge's queue. Installing happens on that queue: inline when called there,
    // else through a sync onto it.
    // Throws CumulexError when two plugins share a namespace, a namespace is already installed in the
    // context, or a plugin binds a method name twice; nothing is installed then.
    static std::shared_ptr<JSContextBridge> createBridge(std::shared_ptr<platform::script::ScriptContext> context,
                                                         std::vector<std::shared_ptr<Plugin>> plugins);
};

}  // namespace outside::cumulex
