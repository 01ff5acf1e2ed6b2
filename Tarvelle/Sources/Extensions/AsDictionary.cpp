/*
 * Parses encoded JSON text and lets only an object through.
 */
#include "Tarvelle/Sources/Extensions/AsDictionary.h"

#include "Tarvelle/Sources/Extensions/VSDKEncodingError.h"

namespace tarvelle {

platform::foundation::JSON dictionaryFromEncoded(std::string_view encodedJSON) {
    auto value = platform::foundation::parseJSONOrThrow(encodedJSON);
    // A list such as [1] parses without error, so the shape needs its own check.
    if (!value.is_object()) throw VSDKEncodingError(VSDKEncodingError::Kind::unableToEncodeAsDictionary);
    return value;
}

}  // namespace tarvelle
