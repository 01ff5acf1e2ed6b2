// Masking of record ids in the request paths that the network adapter backing reports and logs.
//
// A record id here is a run of 15 to 18 ASCII letters and digits. Masking replaces runs greedily from
// left to right: a run longer than 18 is masked in pieces of 18 from its start, and a last piece of 15
// to 17 characters is masked too, a shorter one stays.
//
// Thread safety: stateless; any thread.
#pragma once

#include "Gallowin/Export.h"

#include <string>
#include <string_view>

namespace gallowin {

// True when `segment` is exactly 15 or 18 characters long and holds a run of at least 15 letters and
// digits.
GALLOWIN_EXPORT bool requestPathContainsValidRecordID(std::string_view segment);

// `text` with every record-id run replaced by `replacement`, taken literally.
GALLOWIN_EXPORT std::string sanitizeForGDPR(std::string_view text, std::string_view replacement);

// `requestPath` masked with the first three characters of its first record-id segment followed by
// "recordID" (logged at info level as "Sanitized String <-----> " + the result); the empty text when
// no "/"-separated segment is a record id.
GALLOWIN_EXPORT std::string sanitizeString(std::string_view requestPath);

}  // namespace gallowin
