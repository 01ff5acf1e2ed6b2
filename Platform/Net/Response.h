// What a finished data task delivers: the HTTP response (final URL, status, headers) and the body bytes.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Export.h"

#include <utility>

namespace platform::net {

struct PLATFORM_NET_EXPORT Response {
    Response(foundation::HTTPURLResponse response, foundation::Data body)
        : response(std::move(response)), body(std::move(body)) {}

    foundation::HTTPURLResponse response;
    foundation::Data body;  // decoded when the server compressed it
};

}  // namespace platform::net
