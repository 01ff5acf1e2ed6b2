// The schema message of each known bridge plugin, filled from a log line or a task's results.
//
// Thread safety: free functions.
#pragma once

#include "Wrenmoor/Export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace google::protobuf {
class Message;
}

namespace wrenmoor {

struct WRENMOOR_EXPORT CumulexPluginMessageFields {
    std::string pluginVersion;
    std::string taskName;
    std::string message;
    std::string barcodeType;      // barcode scanner only
    std::uint32_t itemCount = 0;  // calendar, contacts, document scanner, geofencing, NFC
};

// The message for `pluginId` (exact match), or null for a plugin without one.
WRENMOOR_EXPORT std::unique_ptr<google::protobuf::Message> makeCumulexPluginProtoMessage(
    const std::string& pluginId, const CumulexPluginMessageFields& fields);

}  // namespace wrenmoor
