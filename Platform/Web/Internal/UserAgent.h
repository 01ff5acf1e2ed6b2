// The form of a user agent the engine accepts (HTTP's User-Agent grammar): products ("name" or
// "name/version", both tokens) and comments ("(...)", which may nest and hold any visible text and
// blanks), separated by blanks, starting with a product.
//
// Thread safety: a pure function.
#pragma once

#include <string_view>

namespace platform::web::internal {

bool isValidUserAgent(std::string_view userAgent);

}  // namespace platform::web::internal
