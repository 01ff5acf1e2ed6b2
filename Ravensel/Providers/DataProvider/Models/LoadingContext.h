// Why a page, and so every list on it, is loading: the user pulled to refresh, or the page is shown for
// the first time. List view models pick their cache policy from it (RavenselCachePolicy.h).
//
// Thread safety: a value type.
#pragma once

#include <cstdint>

namespace ravensel {

enum class LoadingContext : std::uint8_t { pullToRefresh, initialLoad };

}  // namespace ravensel
