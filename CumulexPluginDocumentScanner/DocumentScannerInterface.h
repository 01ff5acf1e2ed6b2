// What a document scanner offers: one scan of one image, answered once with documents or a failure.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "CumulexPluginDocumentScanner/Document.h"
#include "CumulexPluginDocumentScanner/DocumentScannerFailure.h"
#include "CumulexPluginDocumentScanner/DocumentScannerOptions.h"
#include "CumulexPluginDocumentScanner/Export.h"

#include <functional>
#include <optional>
#include <vector>

namespace cumulexplugindocumentscanner {

class CUMULEXPLUGINDOCUMENTSCANNER_EXPORT DocumentScannerInterface {
public:
    // Documents and no failure, or no documents and a failure.
    using Callback =
        std::function<void(std::optional<std::vector<Document>>, std::optional<DocumentScannerFailure>)>;

    virtual ~DocumentScannerInterface() = default;
    virtual void scan(std::optional<DocumentScannerOptions> options, Callback callback) = 0;
};

}  // namespace cumulexplugindocumentscanner
