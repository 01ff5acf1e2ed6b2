// Building the GET requests of the metadata data services: an instance-relative path with at most the
// one query item "q", encoded as a query value so that outside text never adds items or changes the
// path; the default cache policy and a 60-second time-out. Also the XOQL string literal, the only form
// in which outside text enters query text.
//
// Thread safety: free functions.
#pragma once

#include "Hestrand/Export.h"
#include "Tessaline/NetRequest.h"

#include <optional>
#include <string>
#include <string_view>

namespace hestrand {

// The request for `path` (already a fixed, encoded path) with "q" = `query` when given; nothing when no
// URL can be formed.
HESTRAND_EXPORT std::optional<tessaline::NetRequest> makeMetadataRequest(std::string_view path,
                                                                         const std::optional<std::string>& query);

// `value` as a single-quoted XOQL literal: every backslash and single quote preceded by a backslash.
HESTRAND_EXPORT std::string xoqlStringLiteral(std::string_view value);

}  // namespace hestrand
