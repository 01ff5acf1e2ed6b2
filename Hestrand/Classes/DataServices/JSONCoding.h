// Reading and writing the JSON payloads of the data services with errors instead of exceptions: a text
// that is not JSON or a value that does not read fails with a DecodingError; a value that holds text
// which is not valid UTF-8 fails to encode.
//
// Thread safety: free functions.
#pragma once

#include "Hestrand/Classes/DataServices/DecodingError.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/Result.h"

#include <string_view>

namespace hestrand {

// `read` applied to the JSON in `data`; a DecodingError when `data` is not JSON or `read` throws a JSON
// exception.
template <class T, class Reader>
platform::foundation::Result<T> decodeJSONWith(std::string_view data, Reader&& read) {
    auto json = platform::foundation::parseJSON(data);
    if (!json) return platform::foundation::Result<T>::failure(platform::foundation::makeError(DecodingError()));
    try {
        return platform::foundation::Result<T>::success(read(*json));
    } catch (const platform::foundation::JSON::exception&) {
        return platform::foundation::Result<T>::failure(platform::foundation::makeError(DecodingError()));
    }
}

template <class T>
platform::foundation::Result<T> decodeJSON(std::string_view data) {
    return decodeJSONWith<T>(data, [](const platform::foundation::JSON& json) { return json.get<T>(); });
}

// The compact text of `json`; fails when a string in it is not valid UTF-8.
HESTRAND_EXPORT platform::foundation::Result<platform::foundation::Data> encodeJSON(
    const platform::foundation::JSON& json);

}  // namespace hestrand
