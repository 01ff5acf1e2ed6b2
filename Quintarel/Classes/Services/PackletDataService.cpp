/*
 * Turns raw bytes into a packlet model in two steps, parsing and then decoding, and reports a
 * failure of either as a null pointer.
 */
#include "Quintarel/Classes/Services/PackletDataService.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

std::shared_ptr<PackletModel> PackletDataService::jsonDecode(const platform::foundation::Data& data) {
    const std::optional<platform::foundation::JSON> json = platform::foundation::parseJSON(data);
    if (!json) return nullptr;
    // Valid JSON of the wrong shape ends up here; exceptions of other types pass on to the caller.
    try {
        return PackletModel::decode(*json);
    } catch (const platform::foundation::JSON::exception&) {
        return nullptr;
    }
}

}  // namespace quintarel
