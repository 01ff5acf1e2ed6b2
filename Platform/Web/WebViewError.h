// Why a web view could not be made, or why a script evaluated in it failed; the description is the
// toolkit's or the engine's own text.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Web/Export.h"

#include <string>

namespace platform::web {

class PLATFORM_WEB_EXPORT WebViewError : public foundation::Error {
public:
    explicit WebViewError(std::string description) : description_(std::move(description)) {}

    std::string description() const override { return description_; }

private:
    std::string description_;
};

}  // namespace platform::web
