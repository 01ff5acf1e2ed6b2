// Fills the placeholders of a text format, such as a translation from a string table, with text
// arguments; no format text ever reaches printf.
//
// A format knows three forms: "%@" takes the next argument in order, "%N$@" takes argument N (counted
// from 1, any number of times), and "%%" gives "%". Where the caller asks for them, the integer
// conversions "%d" and "%ld" (and "%N$d", "%N$ld") read like "%@": the caller passes integers as decimal
// texts. No argument is ever read that was not given.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// The conversions a format may use besides "%%": "%@" only, or also the integer ones.
enum class FormatConversions { objects, objectsAndIntegers };

// Whether every "%" of `format` begins one of the three forms and no placeholder asks for more than
// `argumentCount` arguments.
PLATFORM_FOUNDATION_EXPORT bool isFillableFormat(std::string_view format, std::size_t argumentCount,
                                                 FormatConversions conversions = FormatConversions::objects);

// `format` with its placeholders filled. A "%" that begins none of the three forms stays as written,
// and a placeholder past the last argument gives the empty text.
PLATFORM_FOUNDATION_EXPORT std::string fillFormat(std::string_view format, const std::vector<std::string>& arguments,
                                                  FormatConversions conversions = FormatConversions::objects);

// `translation` filled when it is fillable with `arguments`, else `english` filled: a translation with
// any other conversion, or one asking for more arguments than given, falls back to the English text.
PLATFORM_FOUNDATION_EXPORT std::string fillFormat(std::string_view translation, std::string_view english,
                                                  const std::vector<std::string>& arguments);

}  // namespace platform::foundation
