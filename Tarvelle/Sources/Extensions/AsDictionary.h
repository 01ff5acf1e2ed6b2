// The dictionary form of a record for the outside document store: the record encoded to compact JSON
// text (its to_json: optional fields left out when absent), read back with a bare top-level value allowed,
// and answered when it is an object.
//
// Outcomes: the object; or the encoder's exception (a JSON::exception), the reader's JSON::parse_error, or
// VSDKEncodingError for a bare value or a list. Never a partial dictionary.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Export.h"

#include <string_view>

namespace tarvelle {

// Steps two to four: `encodedJSON` read back and checked to be an object.
TARVELLE_EXPORT platform::foundation::JSON dictionaryFromEncoded(std::string_view encodedJSON);

template <class Record>
platform::foundation::JSON asDictionary(const Record& record) {
    const platform::foundation::JSON encoded = record;
    return dictionaryFromEncoded(encoded.dump());
}

}  // namespace tarvelle
