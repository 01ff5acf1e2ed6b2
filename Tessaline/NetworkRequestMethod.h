// The HTTP method of a NetworkRequest.
#pragma once

namespace tessaline {

enum class NetworkRequestMethod { GET, POST, PUT, DELETE, HEAD, PATCH };

}  // namespace tessaline
