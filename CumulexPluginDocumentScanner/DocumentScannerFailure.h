// Why a scan failed, as web content receives it: {"code", "message"}, both always written. It describes
// itself as the message, a blank and the code in square brackets. The factories make the failures of
// each situation, their fixed messages looked up in the scanner's string table.
//
// Thread safety: a value type; the fixed failures are made once, on first use.
#pragma once

#include "CumulexPluginDocumentScanner/DocumentScannerFailureCode.h"
#include "CumulexPluginDocumentScanner/Export.h"
#include "Evrander/CumulexPluginFailure.h"
#include "Evrander/ServiceAccessError.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace cumulexplugindocumentscanner {

class CUMULEXPLUGINDOCUMENTSCANNER_EXPORT DocumentScannerFailure : public evrander::CumulexPluginFailure {
public:
    // An empty code and message, for decoding.
    DocumentScannerFailure() = default;
    DocumentScannerFailure(DocumentScannerFailureCode code, std::string message)
        : code_(rawValue(code)), message_(std::move(message)) {}

    static const DocumentScannerFailure& userDismissed();
    static const DocumentScannerFailure& userDeniedPermissionToCamera();
    static const DocumentScannerFailure& userDeniedPermissionToPhotoLibrary();
    static const DocumentScannerFailure& noSupportedCamera();
    static const DocumentScannerFailure& invalidInputImage();
    // Without an error: "Service is not enabled." (localised); with one: its kind's name, " - " and its
    // description (empty when it has none), not localised.
    static DocumentScannerFailure serviceNotEnabled(const std::optional<evrander::ServiceAccessError>& error);
    // `message` unchanged.
    static DocumentScannerFailure unknownReason(std::string message);

    std::string code() const override { return code_; }
    std::string message() const override { return message_; }

    bool operator==(const DocumentScannerFailure& other) const {
        return code_ == other.code_ && message_ == other.message_;
    }

private:
    friend void from_json(const platform::foundation::JSON& json, DocumentScannerFailure& failure);

    std::string code_;
    std::string message_;
};

CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json,
                                                 const DocumentScannerFailure& failure);
// Both keys are required strings; throws std::invalid_argument otherwise.
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json,
                                                   DocumentScannerFailure& failure);

}  // namespace cumulexplugindocumentscanner
