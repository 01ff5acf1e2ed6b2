// The bridge between plugins and one script context: made by BridgeBuilder, it has installed each
// plugin's methods as `__cumulex.plugins.<namespace>.<method>` on the context's global object.
//
// Calls from script run the bound functions on the context's queue, with arguments decoded from the
// script values (functions become callbacks). Callbacks may be called during the call or later from
// any thread; each call reaches script on the context's queue. The installed functions hold their
// plugins until the context goes; the bridge holds the context and the plugins.
//
// Thread safety: immutable once made; may be used from any thread.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Script/ScriptContext.h"

#include <memory>
#include <string>
#include <vector>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT JSContextBridge {
public:
    JSContextBridge(std::shared_ptr<platform::script::ScriptContext> context,
                    std::vector<std::shared_ptr<Plugin>> plugins);
    JSContextBridge(const JSContextBridge&) = delete;
    JSContextBridge& operator=(const JSContextBridge&) = delete;

    const std::shared_ptr<platform::script::ScriptContext>& context() const { return context_; }
    const std::vector<std::shared_ptr<Plugin>>& plugins() const { return plugins_; }

private:
    std::shared_ptr<platform::script::ScriptContext> context_;
    std::vector<std::shared_ptr<Plugin>> plugins_;
};

}  // namespace outside::cumulex
