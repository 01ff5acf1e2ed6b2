// The count of texts and images that a lookup could not find: a key no string table answered (the
// caller then shows its default or the key) and an image its bundle lacks. Each is counted, and logged on
// standard error, the first time it is missed: a key once per table, an image once per bundle, however
// often it is asked for again. A screen judged complete misses nothing, so both counts stay 0.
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

// How many different (table, key) pairs and (bundle, image) pairs were noted missing in this process.
PLATFORM_FOUNDATION_EXPORT std::size_t missingLocalizationKeyCount();
PLATFORM_FOUNDATION_EXPORT std::size_t missingImageCount();

}  // namespace platform::foundation
