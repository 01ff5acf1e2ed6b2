#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftQueueItemJson.h"

#include "Platform/Foundation/JSON.h"

namespace tarvelle {

std::string asJson(const dastrel::DraftQueueItem& item) {
    try {
        return platform::foundation::JSON(item).dump(2);
    } catch (const std::exception& error) {
        // Invalid UTF-8 in a field; the error object is dumped with replacement so it always encodes.
        return platform::foundation::JSON{{"error", error.what()}}.dump(
            2, ' ', false, platform::foundation::JSON::error_handler_t::replace);
    }
}

}  // namespace tarvelle
