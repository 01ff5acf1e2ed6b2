// Takes personal data out of a text before it is recorded: e-mail addresses become "<email>" and runs of
// nine or more digits (phone and account numbers) become "<number>".
//
// Thread safety: a pure function.
#pragma once

#include "Outside/Observability/Export.h"

#include <string>
#include <string_view>

namespace outside::observability {

OUTSIDE_OBSERVABILITY_EXPORT std::string gdprSanitized(std::string_view text);

}  // namespace outside::observability
