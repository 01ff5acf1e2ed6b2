/*
 * Serialises a JSON value and turns the exception dump() throws, for example on invalid UTF-8,
 * into a failed Result, so that callers need no try block.
 */
#include "Hestrand/Classes/DataServices/JSONCoding.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::Data;
using platform::foundation::Result;

Result<Data> encodeJSON(const platform::foundation::JSON& json) {
    try {
        return Result<Data>::success(json.dump());
    } catch (const platform::foundation::JSON::exception&) {
        return Result<Data>::failure(platform::foundation::makeError(platform::foundation::GenericError(
            "The data couldn't be written because it isn't in the correct format.")));
    }
}

}  // namespace hestrand
