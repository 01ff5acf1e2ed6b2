/*
 * Stores shared ownership of the context and plugins; the constructor installs nothing, so
 * BridgeBuilder installs the methods first.
 */
#include "Outside/Cumulex/JSContextBridge.h"

#include <utility>

namespace outside::cumulex {

JSContextBridge::JSContextBridge(std::shared_ptr<platform::script::ScriptContext> context,
                                 std::vector<std::shared_ptr<Plugin>> plugins)
    : context_(std::move(context)), plugins_(std::move(plugins)) {}

}  // namespace outside::cumulex
