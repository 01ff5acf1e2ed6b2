// Texts of the offline screens and the primer: a string table entry of the host (the main bundle) or,
// when the host has none, of Quintarel's own bundle, with its "%@" placeholders filled in order.
//
// Thread safety: a free function; safe from any thread.
#pragma once

#include "Quintarel/Export.h"

#include <string>
#include <vector>

namespace quintarel {

// The text for `key` with each "%@" replaced by the next of `arguments` ("%%" gives "%"); a placeholder
// beyond the arguments gives "". The main bundle's entry wins; without one the deliverable's own bundle
// is asked, and without an entry there either the key itself is the format.
QUINTAREL_EXPORT std::string localizedWithFormat(const std::string& key, const std::vector<std::string>& arguments);

}  // namespace quintarel
