// The main-queue half of a scan: decoding the inline image or presenting the picker, the picker's
// reports, the upright redraw and the recognition with the conversion of its result.
#include "CumulexPluginDocumentScanner/DocumentConversion.h"
#include "CumulexPluginDocumentScanner/DocumentScanner.h"
#include "CumulexPluginDocumentScanner/Localization.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/TextRecognition/TextRecognizer.h"
#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/Make.h"

namespace cumulexplugindocumentscanner {

namespace {

using platform::dispatch::DispatchQueue;
using platform::media::ImagePickerController;
using platform::media::ImagePickerInfoKey;
using platform::media::ImagePickerSourceType;
using platform::textrecognition::RecognitionScript;

constexpr double kJPEGQuality = 0.7;
constexpr const char* kJPEGDataURLPrefix = "data:image/jpeg;base64,";
constexpr const char* kPickerNotShown = "The image picker could not be shown.";

// Shared by three dead ends: a picker report without an image, an image without pixels, and
// recognised text that does not convert to a document.
DocumentScannerFailure invalidData() { return DocumentScannerFailure::unknownReason(localized("Invalid data returned.")); }

// Missing options and a missing hint both end at Latin. The return after the switch covers a value
// outside the enum's cases.
RecognitionScript recognitionScript(const std::optional<DocumentScannerOptions>& options) {
    switch (options && options->scriptHint ? *options->scriptHint : Script::LATIN) {
        case Script::CHINESE: return RecognitionScript::chinese;
        case Script::DEVANAGARI: return RecognitionScript::devanagari;
        case Script::JAPANESE: return RecognitionScript::japanese;
        case Script::KOREAN: return RecognitionScript::korean;
        case Script::LATIN: return RecognitionScript::latin;
    }
    return RecognitionScript::latin;
}

// The image with its pixels upright: unchanged when it is up already, else redrawn at its size and
// scale; none when it has no pixels or the redraw makes none.
std::optional<platform::ui::Image> setImageOrientationToUp(const platform::ui::Image& image) {
    // Tested before the orientation, so an image that is already up but has no pixels is refused
    // too.
    if (!image.hasBitmap() || image.size().width <= 0 || image.size().height <= 0) return std::nullopt;
    if (image.orientation() == platform::ui::ImageOrientation::up) return image;
    return platform::ui::GraphicsImageRenderer(image.size(), image.scale())
        .image([&](platform::ui::GraphicsContext& context) { context.draw(image, {{0, 0}, image.size()}); });
}

// The picture as taken (stored pixels, orientation tag kept) as a JPEG data URL; none when it does
// not encode.
std::optional<std::string> jpegDataURL(const platform::ui::Image& image) {
    auto jpeg = platform::ui::ImageCodec::encodeJPEG(image, kJPEGQuality);
    if (jpeg.empty()) return std::nullopt;
    return kJPEGDataURLPrefix + platform::foundation::base64Encoded(jpeg);
}

// Comparing the optional with true treats an absent flag like false. A picture that the page sent
// in itself is not returned even when the flag is set.
bool wantsImageBytes(const std::optional<DocumentScannerOptions>& options, const std::string& taskName) {
    return options && options->returnImageBytes == true && taskName != DocumentScanner::SCAN_FROM_IMAGE_TASK_NAME;
}

}  // namespace

// Moves the scan to the main queue, which the picker needs. The block holds a shared pointer, so
// the scanner lives until it has run, and carries only the id, so the scan is looked up afresh
// there. Image data, when given, selects the inline path; without it a picker is shown.
void DocumentScanner::doScan(std::uint64_t id, std::optional<std::string> imageData) {
    DispatchQueue::main()->async([self = shared_from_this(), id, imageData = std::move(imageData)] {
        auto scan = self->currentScan(id);
        // The scan may have ended while the block was waiting; there is then nobody left to
        // answer.
        if (!scan) return;
        if (imageData) {
            auto image = platform::ui::ImageCodec::decode(*imageData);
            if (!image) return self->respondFailure(id, DocumentScannerFailure::invalidInputImage());
            return self->imageToText(id, *image);
        }
        // Only the photo library task opens the library; any other task that arrives without image
        // data opens the camera.
        const bool library = scan->taskName == SCAN_FROM_PHOTO_LIBRARY_TASK_NAME;
        self->presentPicker(id, library ? ImagePickerSourceType::photoLibrary : ImagePickerSourceType::camera);
    });
}

// Must run on the main thread. The picker is configured and recorded in the scan before it is
// shown, so that its reports can be matched to the scan by the picker they come from.
void DocumentScanner::presentPicker(std::uint64_t id, ImagePickerSourceType source) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto picker = platform::ui::make<ImagePickerController>();
    picker->sourceType = source;
    picker->delegate = std::static_pointer_cast<ImagePickerControllerDelegate>(shared_from_this());
    {
        // The id is checked again under the lock, because the scan may have changed since the
        // caller looked it up. The lock ends before presenter_ runs, so foreign code that calls
        // back into the scanner does not meet a held mutex_.
        std::lock_guard guard(mutex_);
        if (!scan_ || scan_->id != id) return;
        scan_->picker = picker;
    }
    presenter_(picker, true);
    auto presentation = picker->presentationController();
    // A picker the presenter did not show would hold the one scan slot for good.
    if (!presentation) return respondFailure(id, DocumentScannerFailure::unknownReason(kPickerNotShown));
    // Set only now because the presentation controller is read after presenting. Through this
    // delegate a dismissal that bypasses the picker's own callbacks still ends the scan.
    presentation->delegate = std::static_pointer_cast<AdaptivePresentationControllerDelegate>(shared_from_this());
}

void DocumentScanner::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController& picker, const platform::media::ImagePickerInfo& info) {
    // Comes before the lookup, so the picker is closed even when it no longer belongs to a scan.
    picker.dismiss(true);
    auto id = scanShowing(picker);
    if (!id) return;
    // The edited image wins over the original when the report holds both.
    auto entry = info.find(ImagePickerInfoKey::editedImage);
    if (entry == info.end()) entry = info.find(ImagePickerInfoKey::originalImage);
    if (entry == info.end()) return respondFailure(*id, invalidData());
    imageToText(*id, entry->second);
}

void DocumentScanner::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismiss(true);
    if (auto id = scanShowing(picker)) respondFailure(*id, DocumentScannerFailure::userDismissed());
}

// Ends the scan like a cancel, but without a dismiss call, since the picker is already gone.
void DocumentScanner::presentationControllerDidDismiss(platform::ui::PresentationController& controller) {
    auto presented = controller.presentedViewController();
    if (!presented) return;
    if (auto id = scanShowing(*presented)) respondFailure(*id, DocumentScannerFailure::userDismissed());
}

// Inline and picked images meet here. The recogniser gets the upright copy, while the callback
// captures the image as received, because the returned JPEG is made from that one.
void DocumentScanner::imageToText(std::uint64_t id, const platform::ui::Image& image) {
    auto scan = currentScan(id);
    if (!scan) return;
    auto upright = setImageOrientationToUp(image);
    if (!upright) return respondFailure(id, invalidData());
    auto recognizer = platform::textrecognition::TextRecognizer::textRecognizer({recognitionScript(scan->options)});
    recognizer->process(*upright, [self = shared_from_this(), id, image](auto result) {
        self->recognitionDidFinish(id, image, result);
    });
}

// Turns the recogniser's answer into the scan's one response. The scan is looked up again because
// recognition finishes later, and its options and task name decide whether the picture goes along.
void DocumentScanner::recognitionDidFinish(
    std::uint64_t id, const platform::ui::Image& image,
    const platform::foundation::Result<std::optional<platform::textrecognition::Text>>& result) {
    auto scan = currentScan(id);
    if (!scan) return;
    if (result.isFailure()) {
        return respondFailure(id, DocumentScannerFailure::unknownReason(result.error()->description()));
    }
    // The call succeeded but carries no text: the page gets an empty list of documents, not a
    // failure.
    if (!result.value()) return respondSuccess(id, {});
    // When the JPEG cannot be encoded, the document is still delivered, just without its image
    // bytes.
    auto imageBytes = wantsImageBytes(scan->options, scan->taskName) ? jpegDataURL(image) : std::nullopt;
    auto document = toDocument(*result.value(), std::move(imageBytes));
    if (!document) return respondFailure(id, invalidData());
    respondSuccess(id, {std::move(*document)});
}

}  // namespace cumulexplugindocumentscanner
