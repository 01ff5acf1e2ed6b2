/*
 * Builds the failures a scan can end with and converts them to and from JSON. The fixed failures
 * sit in function-local statics, so their text is looked up once, on the first call, while
 * serviceNotEnabled and unknownReason build a new value for each call. The enum matters only on
 * the way in: the constructor turns it into text through rawValue, and encoding, decoding and
 * comparison then work on the two strings.
 */
#include "CumulexPluginDocumentScanner/DocumentScannerFailure.h"

#include "CumulexPluginDocumentScanner/Localization.h"
#include "Platform/Foundation/JSON.h"

#include <array>
#include <stdexcept>

namespace cumulexplugindocumentscanner {

namespace {

using platform::foundation::JSON;

// Indexed by the numeric value of DocumentScannerFailureCode, so both must keep the same order:
// INVALID_INPUT_IMAGE has the value 4 and picks kCodes[4]. A case added to the enum needs its text
// at the same position here, because rawValue does not check the index.
constexpr std::array<const char*, 7> kCodes = {"USER_DISMISSED",      "USER_DENIED_CAMERA_PERMISSION",
                                               "USER_DENIED_PHOTO_LIBRARY_PERMISSION",
                                               "NO_SUPPORTED_CAMERA", "INVALID_INPUT_IMAGE",
                                               "SERVICE_NOT_ENABLED", "UNKNOWN_REASON"};

}  // namespace

std::string rawValue(DocumentScannerFailureCode code) { return kCodes[static_cast<std::size_t>(code)]; }

const DocumentScannerFailure& DocumentScannerFailure::userDismissed() {
    // Initialising a local static is thread-safe in C++, and the returned reference stays valid
    // until the program ends. A later change of language does not reach the stored message.
    static const DocumentScannerFailure failure(DocumentScannerFailureCode::USER_DISMISSED,
                                                localized("The user canceled the operation."));
    return failure;
}

const DocumentScannerFailure& DocumentScannerFailure::userDeniedPermissionToCamera() {
    static const DocumentScannerFailure failure(DocumentScannerFailureCode::USER_DENIED_CAMERA_PERMISSION,
                                                localized("Permission to access camera is denied."));
    return failure;
}

const DocumentScannerFailure& DocumentScannerFailure::userDeniedPermissionToPhotoLibrary() {
    static const DocumentScannerFailure failure(DocumentScannerFailureCode::USER_DENIED_PHOTO_LIBRARY_PERMISSION,
                                                localized("Permission to access photo library is denied."));
    return failure;
}

const DocumentScannerFailure& DocumentScannerFailure::noSupportedCamera() {
    static const DocumentScannerFailure failure(DocumentScannerFailureCode::NO_SUPPORTED_CAMERA,
                                                localized("Device does not have a supported camera."));
    return failure;
}

const DocumentScannerFailure& DocumentScannerFailure::invalidInputImage() {
    static const DocumentScannerFailure failure(DocumentScannerFailureCode::INVALID_INPUT_IMAGE,
                                                localized("Invalid input image."));
    return failure;
}

DocumentScannerFailure DocumentScannerFailure::serviceNotEnabled(
    const std::optional<evrander::ServiceAccessError>& error) {
    if (!error) {
        return DocumentScannerFailure(DocumentScannerFailureCode::SERVICE_NOT_ENABLED,
                                      localized("Service is not enabled."));
    }
    return DocumentScannerFailure(DocumentScannerFailureCode::SERVICE_NOT_ENABLED,
                                  evrander::errorKindName(error->kind()) + " - " + error->description());
}

DocumentScannerFailure DocumentScannerFailure::unknownReason(std::string message) {
    return DocumentScannerFailure(DocumentScannerFailureCode::UNKNOWN_REASON, std::move(message));
}

void to_json(JSON& json, const DocumentScannerFailure& failure) { json = failure.toJSON(); }

void from_json(const JSON& json, DocumentScannerFailure& failure) {
    // For anything but an object both iterators are end(). The condition below tests for end()
    // before it dereferences either of them.
    auto code = json.is_object() ? json.find("code") : json.end();
    auto message = json.is_object() ? json.find("message") : json.end();
    if (!json.is_object() || code == json.end() || !code->is_string() || message == json.end() ||
        !message->is_string()) {
        throw std::invalid_argument("A failure needs the strings \"code\" and \"message\".");
    }
    // Reached only after both checks, so a throw leaves `failure` as it was. The code is stored as
    // it arrives, without comparing it with kCodes.
    failure.code_ = code->get<std::string>();
    failure.message_ = message->get<std::string>();
}

}  // namespace cumulexplugindocumentscanner
