// Row metadata and the filters the data services select rows with.
//
// Thread safety: free functions.
#pragma once

#include "Hestrand/Export.h"
#include "Tessaline/Query.h"

#include <map>
#include <string>

namespace hestrand {

// Accepts the rows whose meta holds every entry of `wanted` with exactly that value.
HESTRAND_EXPORT tessaline::Query::Filter metaEquals(std::map<std::string, std::string> wanted);

// The meta as a bracketed list: ["key": "value", ...]; "[:]" when empty.
HESTRAND_EXPORT std::string metaText(const std::map<std::string, std::string>& meta);

}  // namespace hestrand
