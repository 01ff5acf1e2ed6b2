// The argument of the bridge method "scan": where the image comes from, which writing system to read,
// whether to return the picture, and inline images.
//
// JSON: every key is optional; an absent or null key leaves the field absent. A value of the wrong type
// or an enumeration text that is not one of the case names makes the whole record fail to decode
// (from_json throws std::invalid_argument). Encoding writes only the fields that are present.
//
// Thread safety: values.
#pragma once

#include "CumulexPluginDocumentScanner/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace cumulexplugindocumentscanner {

enum class DocumentScannerSource { INPUT_IMAGE, PHOTO_LIBRARY, DEVICE_CAMERA };
enum class Script { CHINESE, DEVANAGARI, JAPANESE, KOREAN, LATIN };

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT DocumentScannerOptions {
    std::optional<std::string> permissionRationaleText;
    // Absent means the camera.
    std::optional<DocumentScannerSource> imageSource;
    // Absent means Latin.
    std::optional<Script> scriptHint;
    std::optional<bool> returnImageBytes;
    // Base64 images for INPUT_IMAGE; only the first entry is used.
    std::optional<std::vector<std::string>> inputImageBytes;

    bool operator==(const DocumentScannerOptions&) const = default;
};

// The case name: "INPUT_IMAGE", ..., "LATIN".
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::string rawValue(DocumentScannerSource source);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::string rawValue(Script script);

CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json,
                                                 const DocumentScannerOptions& options);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json,
                                                   DocumentScannerOptions& options);

}  // namespace cumulexplugindocumentscanner
