// What the runner reads from the answers of a record page's scripts and from the demo server's records,
// whatever shape they arrive in: a member that is missing or of another type reads as absent, so that a
// page without a record, a scan that failed or a record without the field is told as such, not read past.
//
// Thread safety: plain functions of their arguments.
#pragma once

#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace testsupport {

// The record page as the runner's script answers it, each member of its type: {"id": text or null, "name",
// "fields": {api name: text}, "labels": [text], "editable": [api names], "status", "shown"}. A member that
// is missing or of another type is null ("id"), empty text or empty; a field, label or name that is no
// text is left out.
platform::foundation::JSON recordPageOf(const platform::foundation::JSON& answer);

// What a scan read, from the page's answer (the JSON text of {documents, failure}): the first line of the
// first document's text and its count of blocks, as "\"First line\" (2 blocks)"; nothing when the answer
// holds no document.
std::optional<std::string> scannedText(const platform::foundation::JSON& answer);

// The value of `field` in a record's JSON text as the server holds it ({"fields": {name: {"value"}}});
// nothing when there is no such record, no such field or its value is no text.
std::optional<std::string> storedFieldValue(const std::optional<std::string>& recordText, const std::string& field);

}  // namespace testsupport
