// The bridge plugin "documentScanner": web content calls "scan" to have the text of an image read, the
// image given inline (Base64), picked from the photo library or shot with the camera. The answer is a
// list of documents (zero or one) or a failure; see DocumentScannerOptions.h and Document.h.
//
// A scan: the task start is reported; on the scanner's own serial queue the host's enablement check
// runs, then by source: INPUT_IMAGE checks and decodes the Base64 of the first entry (the text after the
// first "base64,", else the whole entry) and the declared pixel size; PHOTO_LIBRARY and the camera (the
// source when none is given) ask for permission, the camera only when one is available. On the main
// queue the inline image is decoded, or the image picker is presented through the presenter. The picked
// or decoded picture is redrawn upright and read on the recognition queue. Each answer logs (INFO for
// success, ERROR with the failure's description), reports the task end, and calls back: a failure at
// once on the answering thread, documents from the global background queue.
//
// Every scan is answered exactly once. One scan at a time: a scan while another is unanswered is
// answered at once with UNKNOWN_REASON "A scan is already in progress." and the first goes on.
// A picker that the presenter does not show at once is answered with UNKNOWN_REASON "The image picker
// could not be shown.", so that no scan waits for a screen nobody sees.
// Untrusted input is bounded before decoding: an entry over 16 MiB of text, bytes whose header is not a
// PNG, JPEG, GIF or BMP one, or a declared size over 8192 pixels a side or 40 megapixels is
// INVALID_INPUT_IMAGE.
//
// Ownership: made by make(); the bridge holds the plugin while it is bound, and a scan holds it until
// answered. The picker holds the plugin weakly as its delegates.
//
// Thread safety: scan() may be called from any thread and returns at once; the picker delegate
// operations run on the main queue.
#pragma once

#include "CumulexPluginDocumentScanner/DocumentScannerInterface.h"
#include "CumulexPluginDocumentScanner/Export.h"
#include "Evrander/CumulexNativeService.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Media/ImagePickerController.h"
#include "Platform/TextRecognition/Text.h"
#include "Platform/UI/PresentationController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::dispatch {
class DispatchQueue;
}

namespace cumulexplugindocumentscanner {

class CUMULEXPLUGINDOCUMENTSCANNER_EXPORT DocumentScanner : public evrander::CumulexNativeService,
                                                            public DocumentScannerInterface,
                                                            public outside::cumulex::Plugin,
                                                            public platform::media::ImagePickerControllerDelegate,
                                                            public platform::ui::AdaptivePresentationControllerDelegate,
                                                            public std::enable_shared_from_this<DocumentScanner> {
public:
    static constexpr const char* SCAN_FROM_IMAGE_TASK_NAME = "ScanFromImage";
    static constexpr const char* SCAN_FROM_PHOTO_LIBRARY_TASK_NAME = "ScanFromPhotoLibrary";
    static constexpr const char* SCAN_FROM_CAMERA_TASK_NAME = "ScanFromCamera";

    // Shows a view controller (animated or not) over the host's screen.
    using Presenter = std::function<void(std::shared_ptr<platform::ui::ViewController>, bool animated)>;

    static std::shared_ptr<DocumentScanner> make(Presenter presenter,
                                                 std::shared_ptr<evrander::CumulexLogger> loggerDelegate);
    ~DocumentScanner() override;

    std::string pluginId() const override;
    std::string pluginVersion() const override;
    std::string pluginNamespace() const override;

    // Binds "scan"; the bound method holds the plugin.
    void bind(outside::cumulex::Binder& binder) override;

    void scan(std::optional<DocumentScannerOptions> options, Callback callback) override;

    // "ScanFromImage" for INPUT_IMAGE, "ScanFromPhotoLibrary" for PHOTO_LIBRARY, else "ScanFromCamera".
    static std::string taskName(const std::optional<DocumentScannerOptions>& options);

    // The default permission prompts: ask the device (the rationale is never shown), record the answer
    // as the capability's authorisation status (3 granted, 2 denied) and complete, from any thread.
    static void defaultPhotoLibraryGetPermissions(const std::vector<evrander::PermissionType>& permissions,
                                                  const std::optional<std::string>& rationaleText,
                                                  std::function<void()> completion);
    static void defaultCameraGetPermissions(const std::vector<evrander::PermissionType>& permissions,
                                            const std::optional<std::string>& rationaleText,
                                            std::function<void()> completion);

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::media::ImagePickerController& picker,
                                                             const platform::media::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::media::ImagePickerController& picker) override;
    void presentationControllerDidDismiss(platform::ui::PresentationController& controller) override;

private:
    using Answer = platform::dispatch::SharedOnceCallback<void(std::optional<std::vector<Document>>,
                                                               std::optional<DocumentScannerFailure>)>;
    // The scan in progress.
    struct Scan {
        std::uint64_t id;
        std::optional<DocumentScannerOptions> options;
        std::string taskName;
        Answer answer;
        std::shared_ptr<DocumentScanner> keepAlive;
        std::shared_ptr<platform::media::ImagePickerController> picker;
    };

    DocumentScanner(Presenter presenter, std::shared_ptr<evrander::CumulexLogger> loggerDelegate);

    std::optional<Scan> currentScan(std::uint64_t id) const;
    std::optional<std::uint64_t> scanShowing(const platform::ui::ViewController& picker) const;
    // Takes the scan out of the slot when it is still scan `id`.
    std::optional<Scan> takeScan(std::uint64_t id);

    void verify(std::uint64_t id);
    std::optional<DocumentScannerFailure> verifyInputImage(const Scan& scan, std::string& bytes) const;
    std::optional<DocumentScannerFailure> verifyPhotoLibrary(const Scan& scan) const;
    std::optional<DocumentScannerFailure> verifyCamera(const Scan& scan) const;
    void doScan(std::uint64_t id, std::optional<std::string> imageData);
    void presentPicker(std::uint64_t id, platform::media::ImagePickerSourceType source);
    void imageToText(std::uint64_t id, const platform::ui::Image& image);
    void recognitionDidFinish(std::uint64_t id, const platform::ui::Image& image,
                              const platform::foundation::Result<std::optional<platform::textrecognition::Text>>& result);

    void respondSuccess(std::uint64_t id, std::vector<Document> results);
    void respondFailure(std::uint64_t id, const DocumentScannerFailure& failure);
    void answerFailure(const std::string& taskName, const Answer& answer, const DocumentScannerFailure& failure) const;

    const Presenter presenter_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    mutable std::mutex mutex_;
    std::optional<Scan> scan_;
    std::uint64_t scansBegun_ = 0;
};

}  // namespace cumulexplugindocumentscanner
