/*
 * Takes a scan request into a single slot, checks it on a serial queue according to its source and
 * hands it to doScan, or answers with a failure. Steps pass the scan's id along, and verify and
 * the respond methods look the slot up again by that id, so a step that comes after the answer
 * finds nothing and stops. The slot and the id counter are guarded by mutex_, which is released
 * before anything is logged, asked or answered.
 */
#include "CumulexPluginDocumentScanner/DocumentScanner.h"

#include "Evrander/CumulexLoggerUtils.h"
#include "Evrander/DeviceAuthorization.h"
#include "Outside/Cumulex/MultiCallback.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Media/MediaAuthorization.h"
#include "Platform/UI/ImageCodec.h"

namespace cumulexplugindocumentscanner {

namespace {

using evrander::CumulexLogLevel;
using evrander::PermissionType;
using platform::dispatch::DispatchQueue;
using platform::media::MediaAuthorization;
using platform::media::MediaCapability;

// Bounds of inline images, checked before anything is decoded.
constexpr std::size_t kMaxInputImageText = 16 * 1024 * 1024;
constexpr double kMaxPixelsPerSide = 8192;
constexpr double kMaxPixels = 40'000'000;

constexpr const char* kBase64Marker = "base64,";

bool isSource(const std::optional<DocumentScannerOptions>& options, DocumentScannerSource source) {
    // False without options, which is how a request without a source reaches the camera branches.
    return options && options->imageSource == source;
}

// Both limits are inclusive, and the area needs its own: 8192 by 8192 passes the side limit but
// has 67,108,864 pixels. At a width of 8192 the greatest height that passes is 4882, with
// 39,993,344 pixels.
bool withinPixelBounds(const platform::ui::Size& size) {
    return size.width <= kMaxPixelsPerSide && size.height <= kMaxPixelsPerSide &&
           size.width * size.height <= kMaxPixels;
}

// Asks for `capability`, records the answer as the status of `type` and completes.
void askDevice(MediaCapability capability, PermissionType type, std::function<void()> completion) {
    MediaAuthorization::requestAccess(capability, [type, completion = std::move(completion)](bool granted) {
        // The status is recorded before completion runs, so that code reading it on completion
        // finds the new answer.
        evrander::DeviceAuthorization::setStatus(type, granted ? 3 : 2);
        completion();
    });
}

}  // namespace

std::shared_ptr<DocumentScanner> DocumentScanner::make(Presenter presenter,
                                                       std::shared_ptr<evrander::CumulexLogger> loggerDelegate) {
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required, because bind and scan call shared_from_this.
    return std::shared_ptr<DocumentScanner>(new DocumentScanner(std::move(presenter), std::move(loggerDelegate)));
}

DocumentScanner::DocumentScanner(Presenter presenter, std::shared_ptr<evrander::CumulexLogger> loggerDelegate)
    : presenter_(std::move(presenter)), queue_(DispatchQueue::makeSerial("cumulex.documentscanner.verification")) {
    setLoggerDelegate(std::move(loggerDelegate));
}

DocumentScanner::~DocumentScanner() = default;

std::string DocumentScanner::pluginId() const { return evrander::CumulexLoggerUtils::PluginIdMap::documentScannerId; }
std::string DocumentScanner::pluginVersion() const { return "1.0.1"; }
std::string DocumentScanner::pluginNamespace() const { return "documentScanner"; }

void DocumentScanner::bind(outside::cumulex::Binder& binder) {
    auto self = shared_from_this();
    binder.bind("scan", [self](std::optional<DocumentScannerOptions> options,
                               outside::cumulex::MultiCallback<std::optional<std::vector<Document>>,
                                                               std::optional<DocumentScannerFailure>>
                                   callback) {
        self->scan(std::move(options), [callback](auto documents, auto failure) { callback(documents, failure); });
    });
}

std::string DocumentScanner::taskName(const std::optional<DocumentScannerOptions>& options) {
    // The order and the camera fallback match the branches in verify; a new source has to be added
    // in both places.
    if (isSource(options, DocumentScannerSource::INPUT_IMAGE)) return SCAN_FROM_IMAGE_TASK_NAME;
    if (isSource(options, DocumentScannerSource::PHOTO_LIBRARY)) return SCAN_FROM_PHOTO_LIBRARY_TASK_NAME;
    return SCAN_FROM_CAMERA_TASK_NAME;
}

void DocumentScanner::scan(std::optional<DocumentScannerOptions> options, Callback callback) {
    const std::string task = taskName(options);
    // The callback is wrapped once and shared, so the copy in the slot and the local one used for
    // a refusal stand for the same single answer.
    Answer answer = platform::dispatch::OnceCallback<void(std::optional<std::vector<Document>>,
                                                          std::optional<DocumentScannerFailure>)>(std::move(callback))
                        .share();
    std::optional<std::uint64_t> id;
    {
        std::lock_guard guard(mutex_);
        // The slot is tested and filled under one lock, so two concurrent calls cannot both begin.
        // Ids start at 1, and an empty id afterwards means that the slot was taken. The scan
        // stores a shared pointer to its own scanner; this cycle keeps the scanner alive and lasts
        // until takeScan empties the slot.
        if (!scan_) {
            id = ++scansBegun_;
            scan_ = Scan{*id, std::move(options), task, answer, shared_from_this(), nullptr};
        }
    }
    // Reported for a refused scan too, because answerFailure reports a task end for it.
    cumulexTaskStarted(task);
    if (!id) {
        return answerFailure(task, answer, DocumentScannerFailure::unknownReason("A scan is already in progress."));
    }
    queue_->async([self = shared_from_this(), id = *id] { self->verify(id); });
}

void DocumentScanner::verify(std::uint64_t id) {
    // A copy, so the checks below can run without the lock, and it keeps the scanner alive
    // meanwhile.
    auto scan = currentScan(id);
    if (!scan) return;
    // Checked before the sources, so a disabled service leads to no permission prompt and no
    // decoding.
    auto enablement = serviceIsEnabled(
        platform::foundation::JSON{{evrander::EnablementCheckContext::PluginTaskName, scan->taskName}});
    if (!enablement.enabled()) return respondFailure(id, DocumentScannerFailure::serviceNotEnabled(enablement.error()));
    std::optional<DocumentScannerFailure> failure;
    std::optional<std::string> bytes;
    if (isSource(scan->options, DocumentScannerSource::INPUT_IMAGE)) {
        // An empty string is put in place for verifyInputImage to fill; for the other sources
        // bytes stays without a value.
        failure = verifyInputImage(*scan, bytes.emplace());
    } else if (isSource(scan->options, DocumentScannerSource::PHOTO_LIBRARY)) {
        failure = verifyPhotoLibrary(*scan);
    } else {
        failure = verifyCamera(*scan);
    }
    if (failure) return respondFailure(id, *failure);
    doScan(id, std::move(bytes));
}

std::optional<DocumentScannerFailure> DocumentScanner::verifyInputImage(const Scan& scan, std::string& bytes) const {
    const auto& entries = scan.options->inputImageBytes;
    // Reading the options without a test relies on verify having matched INPUT_IMAGE, which
    // implies that they are present. Only the first entry is used. The length limit comes before
    // decoding and keeps the decoded bytes to about 12 MiB, as four Base64 characters carry three
    // bytes.
    if (!entries || entries->empty() || entries->front().size() > kMaxInputImageText) {
        return DocumentScannerFailure::invalidInputImage();
    }
    std::string_view payload = entries->front();
    // For "data:image/png;base64,QUJD" the marker is found at 15 and is 7 long, so 22 characters
    // are dropped and "QUJD" remains. The view points into the scan's options, so no copy of the
    // text is made.
    if (auto marker = payload.find(kBase64Marker); marker != std::string_view::npos) {
        payload.remove_prefix(marker + std::char_traits<char>::length(kBase64Marker));
    }
    auto decoded = platform::foundation::base64Decoded(payload);
    if (!decoded) return DocumentScannerFailure::invalidInputImage();
    // The size comes from the header, so a small input that declares 20000 by 20000 pixels is
    // refused before its pixels are decoded.
    auto size = platform::ui::ImageCodec::headerPixelSize(*decoded);
    if (!size || !withinPixelBounds(*size)) return DocumentScannerFailure::invalidInputImage();
    bytes = std::move(*decoded);
    return std::nullopt;
}

std::optional<DocumentScannerFailure> DocumentScanner::verifyPhotoLibrary(const Scan& scan) const {
    auto rationale = scan.options ? scan.options->permissionRationaleText : std::nullopt;
    auto result = checkPermissions({PermissionType::photoLibrary}, rationale, defaultPhotoLibraryGetPermissions,
                                   permissionCheck(), getPermissionStatus);
    if (result.areAllPermissionsGranted()) return std::nullopt;
    return DocumentScannerFailure::userDeniedPermissionToPhotoLibrary();
}

std::optional<DocumentScannerFailure> DocumentScanner::verifyCamera(const Scan& scan) const {
    using platform::media::ImagePickerCameraDevice;
    using platform::media::ImagePickerController;
    // One camera, front or rear, is enough. The test precedes the permission check, so a device
    // without a camera reports that and shows no prompt.
    if (!ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice::front) &&
        !ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice::rear)) {
        return DocumentScannerFailure::noSupportedCamera();
    }
    auto rationale = scan.options ? scan.options->permissionRationaleText : std::nullopt;
    auto result = checkPermissions({PermissionType::camera}, rationale, defaultCameraGetPermissions, permissionCheck(),
                                   getPermissionStatus);
    if (result.areAllPermissionsGranted()) return std::nullopt;
    return DocumentScannerFailure::userDeniedPermissionToCamera();
}

void DocumentScanner::defaultPhotoLibraryGetPermissions(const std::vector<PermissionType>&,
                                                        const std::optional<std::string>&,
                                                        std::function<void()> completion) {
    askDevice(MediaCapability::photoLibrary, PermissionType::photoLibrary, std::move(completion));
}

void DocumentScanner::defaultCameraGetPermissions(const std::vector<PermissionType>&, const std::optional<std::string>&,
                                                  std::function<void()> completion) {
    askDevice(MediaCapability::camera, PermissionType::camera, std::move(completion));
}

std::optional<DocumentScanner::Scan> DocumentScanner::currentScan(std::uint64_t id) const {
    std::lock_guard guard(mutex_);
    // The id test keeps a late step away from a newer scan: when scan 1 has been answered and scan
    // 2 is in the slot, a step for 1 gets nothing.
    if (!scan_ || scan_->id != id) return std::nullopt;
    return scan_;
}

std::optional<std::uint64_t> DocumentScanner::scanShowing(const platform::ui::ViewController& picker) const {
    std::lock_guard guard(mutex_);
    // Compares addresses. A scan whose picker is not set yet holds null, which cannot equal the
    // address of a reference, so it does not match.
    if (!scan_ || scan_->picker.get() != &picker) return std::nullopt;
    return scan_->id;
}

std::optional<DocumentScanner::Scan> DocumentScanner::takeScan(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    if (!scan_ || scan_->id != id) return std::nullopt;
    // Reading and emptying the slot under one lock gives the scan to a single caller, so competing
    // responses cannot both answer. The slot is free before the callback runs, and a new scan may
    // begin from inside it.
    return std::exchange(scan_, std::nullopt);
}

void DocumentScanner::respondSuccess(std::uint64_t id, std::vector<Document> results) {
    // The scan taken here also holds the scanner's keepAlive pointer, so the object lasts until
    // this method returns even when that was the last reference.
    auto scan = takeScan(id);
    if (!scan) return;
    log(scan->taskName,
        "Successfully scanned " + std::to_string(results.size()) + " documents using " + scan->taskName,
        CumulexLogLevel::INFO);
    cumulexTaskEnded(scan->taskName, std::nullopt, nullptr);
    DispatchQueue::global(platform::dispatch::QualityOfService::background)
        ->async([answer = scan->answer, results = std::move(results)] { answer(results, std::nullopt); });
}

void DocumentScanner::respondFailure(std::uint64_t id, const DocumentScannerFailure& failure) {
    auto scan = takeScan(id);
    if (scan) answerFailure(scan->taskName, scan->answer, failure);
}

// Takes the task name and answer directly, not an id, because a scan refused in scan() was never
// in the slot. The callback comes last, after the log entry and the task end.
void DocumentScanner::answerFailure(const std::string& taskName, const Answer& answer,
                                    const DocumentScannerFailure& failure) const {
    log(taskName, failure.errorDescription(), CumulexLogLevel::ERROR);
    cumulexTaskEnded(taskName, std::nullopt, std::make_shared<DocumentScannerFailure>(failure));
    answer(std::nullopt, failure);
}

}  // namespace cumulexplugindocumentscanner
