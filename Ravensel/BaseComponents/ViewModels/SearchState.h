// What a search page shows: its recently opened results or their absence for an empty search text, the
// matches or their absence for a search text, or placeholder rows before any result state is set.
//
// Thread safety: a value type.
#pragma once

namespace ravensel {

enum class SearchState { recentSearchResults, noRecentSearchResults, searchResults, noSearchResults, loading };

}  // namespace ravensel
