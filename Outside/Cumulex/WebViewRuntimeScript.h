// The script that gives a web page its bridge runtime: `__cumulex.plugins.<namespace>.<method>(...)` for
// every bound method, the page's callback table and `__cumulex.deliver`.
//
// The page side of the wire, as the web view bridge reads it:
// - A call posts {"t": token, "p": page id, "ns": namespace, "m": method, "a": arguments} to the script
//   message handler "cumulex". Each argument is {"j": JSON text}, {"c": callback id} for a function,
//   {"x": why} for a value with no JSON form, or {} for undefined. The reply is {"v": value}, {} for
//   undefined, or {"e": failure object}, which rejects the call's promise.
// - A function argument gets an id in the page's callback table. When a call passed two or more
//   functions, the first call of any of them releases them all; a call with one keeps it (a listener)
//   until the page goes.
// - Native code calls `__cumulex.deliver(pageId, id, values)` with the values as JSON text of a list of
//   {"v": value} or {} (undefined). A call for another page (a reload came between) or an unknown id
//   does nothing.
//
// The table of namespaces and methods and the token are written into the script by a JSON writer, never
// pasted as text. The token keeps sub frames out: only the top frame's runtime knows it.
//
// Thread safety: a pure function.
#pragma once

#include "Outside/Cumulex/PluginMethods.h"

#include <string>
#include <vector>

namespace outside::cumulex {

std::string webViewRuntimeScript(const std::vector<PluginMethods>& plugins, const std::string& token);

}  // namespace outside::cumulex
