// How the layout provider weighs its cache against the network for the org sources.
// ReturnCacheAndRefresh: deliver a usable cached copy at once and refresh the cache in the background
// (without one, behave as the other policy). ReturnNetworkFallbackToCache: fetch first, and deliver the
// cached copy only when the fetch or its decoding fails.
//
// Thread safety: a value type.
#pragma once

namespace kestrimo {

enum class UEMDataPolicy { ReturnCacheAndRefresh, ReturnNetworkFallbackToCache };

}  // namespace kestrimo
