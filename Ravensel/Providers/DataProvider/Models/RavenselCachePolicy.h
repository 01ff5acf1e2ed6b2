// How a DataProvider call weighs its store's cache against the network; the provider maps it onto its
// store's policy. Record components ask for `cacheAndNetwork` on a first load and `networkOnly` on
// pull-to-refresh, and retry a failed `networkOnly` list load once with `cacheOnly`.
//
// Thread safety: a value type.
#pragma once

#include <cstdint>

namespace ravensel {

enum class RavenselCachePolicy : std::uint8_t { cacheAndNetwork, networkOnly, cacheOnly };

}  // namespace ravensel
