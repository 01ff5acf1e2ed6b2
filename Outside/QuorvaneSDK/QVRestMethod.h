// The HTTP method of a REST request.
#pragma once

namespace outside::quorvanesdk {

enum class QVRestMethod { GET, POST, PUT, DELETE, HEAD, PATCH };

// The method's name as HTTP writes it ("GET", ...).
const char* httpMethodName(QVRestMethod method);

}  // namespace outside::quorvanesdk
