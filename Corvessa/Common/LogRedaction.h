// Keeps secrets and bulk out of log lines.
//
// `redactSecrets` replaces the query of every http(s) URL, bearer credentials and access or refresh
// token values in a text with "<redacted>"; `truncatedText` cuts a text (a response body, say) to a
// bounded length. Thread safety: pure functions.
#pragma once

#include "Corvessa/Export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace corvessa {

inline constexpr std::string_view kRedacted = "<redacted>";

// `text` with every URL query ("https://h/p?sig=x" gives "https://h/p?<redacted>"), every "Bearer <token>"
// and every access_token / refresh_token value (in JSON or form notation) replaced by "<redacted>".
CORVESSA_EXPORT std::string redactSecrets(std::string_view text);

// `text` when it has at most `limit` bytes; otherwise its first bytes up to a UTF-8 character boundary
// within `limit`, followed by "… (<n> more bytes)".
CORVESSA_EXPORT std::string truncatedText(std::string_view text, std::size_t limit);

}  // namespace corvessa
