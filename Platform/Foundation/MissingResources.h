// The count of texts and images that a lookup could not find: a key no string table answered (the
// caller then shows its default or the key) and an image its bundle lacks. Each is counted, and logged on
// standard error, the first time it is missed: a key once per table, an image once per bundle, however
// often it is asked for again. A screen judged complete misses nothing, so both counts stay 0.
//
// Texts from outside (a server's page definitions) reach both, so what is kept is bounded: a miss is known
// by its first 200 bytes, and 1,000 misses of each kind are kept; past that, one line says so and further
// misses are neither counted nor logged.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <string_view>

namespace platform::foundation {

class Bundle;

// Notes that `bundle`'s string table `table` has no text for `key`.
PLATFORM_FOUNDATION_EXPORT void noteMissingLocalizationKey(const Bundle& bundle, std::string_view table,
                                                           std::string_view key);
// Notes that `bundle` has no image called `name`.
PLATFORM_FOUNDATION_EXPORT void noteMissingImage(const Bundle& bundle, std::string_view name);

// How many different (table, key) pairs and (bundle, image) pairs were noted missing in this process
// (at most 1,000 each).
PLATFORM_FOUNDATION_EXPORT std::size_t missingLocalizationKeyCount();
PLATFORM_FOUNDATION_EXPORT std::size_t missingImageCount();

}  // namespace platform::foundation
