// The REST API version and base path of the platform requests the quick action service makes.
#pragma once

#include "Pellimore/Export.h"

#include <string_view>

namespace pellimore {

struct PELLIMORE_EXPORT Constants {
    static constexpr std::string_view VSDKAPIVersion = "v56.0";
    static constexpr std::string_view BaseAPI = "/services/data/v56.0";
};

}  // namespace pellimore
