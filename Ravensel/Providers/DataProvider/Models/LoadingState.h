// The state of a load as the views show it: `loading` while it runs (placeholder rows or page), `error`
// after it failed, `empty` when it found nothing, `complete` when there is content to show. Used for
// record lists and for whole pages.
//
// Thread safety: a value type.
#pragma once

#include <cstdint>

namespace ravensel {

enum class LoadingState : std::uint8_t { loading, error, empty, complete };

}  // namespace ravensel
