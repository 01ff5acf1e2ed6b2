// A successful REST answer (HTTP status 2xx): the body and the HTTP response.
//
// Thread safety: a value type.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/URLRequest.h"

#include <utility>

namespace outside::quorvanesdk {

struct OUTSIDE_QUORVANE_SDK_EXPORT RestResponse {
    RestResponse(platform::foundation::Data data, platform::foundation::HTTPURLResponse urlResponse)
        : data(std::move(data)), urlResponse(std::move(urlResponse)) {}

    platform::foundation::Data data;
    platform::foundation::HTTPURLResponse urlResponse;
};

}  // namespace outside::quorvanesdk
