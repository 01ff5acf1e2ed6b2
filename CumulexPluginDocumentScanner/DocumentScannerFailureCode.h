// The codes of the scanner's failures; their text is the case name, and only the text crosses the
// bridge.
//
// Thread safety: values.
#pragma once

#include "CumulexPluginDocumentScanner/Export.h"

#include <string>

namespace cumulexplugindocumentscanner {

enum class DocumentScannerFailureCode {
    USER_DISMISSED,
    USER_DENIED_CAMERA_PERMISSION,
    USER_DENIED_PHOTO_LIBRARY_PERMISSION,
    NO_SUPPORTED_CAMERA,
    INVALID_INPUT_IMAGE,
    SERVICE_NOT_ENABLED,
    UNKNOWN_REASON,
};

// The case name, e.g. "INVALID_INPUT_IMAGE".
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::string rawValue(DocumentScannerFailureCode code);

}  // namespace cumulexplugindocumentscanner
