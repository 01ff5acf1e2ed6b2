// The one value every data-service callback receives: success with the library's "data" object (a
// JSON object: a string-keyed dictionary of JSON values) or failure with an error.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/Result.h"

#include <functional>

namespace dastrel {

using AdapterResult = platform::foundation::Result<platform::foundation::JSON>;
using AdapterCallback = std::function<void(AdapterResult)>;

}  // namespace dastrel
