// A platform request described by method, resource path and query parameters (a JSON object from text
// keys to values of any kind), for transports that build the HTTP request themselves.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tessaline/Export.h"
#include "Tessaline/NetworkRequestMethod.h"

#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT NetworkRequest {
public:
    NetworkRequest(NetworkRequestMethod method, std::string path, platform::foundation::JSON queryParams)
        : method_(method), path_(std::move(path)), queryParams_(std::move(queryParams)) {}

    NetworkRequestMethod method() const { return method_; }
    const std::string& path() const { return path_; }
    const platform::foundation::JSON& queryParams() const { return queryParams_; }

private:
    NetworkRequestMethod method_;
    std::string path_;
    platform::foundation::JSON queryParams_;
};

}  // namespace tessaline
