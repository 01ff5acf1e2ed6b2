// Reads the text of an image with the OCR engine (LSTM engine, automatic page segmentation). Make a new
// recogniser for each image; one recogniser reads one image at a time.
//
// process() decodes nothing: it reads the image's bitmap as stored (callers hand in an upright image;
// transparent pixels count as white) on the recognition queue, a serial queue shared by all recognisers
// ("platform.textrecognition"), and calls its completion exactly once there: with the text read, or
// with a TextRecognitionError (missing language data, an image without bitmap, an engine failure).
// Blocks that are no text (pictures, rules) are left out. The engine runs single-threaded.
//
// Ownership: a pending recognition holds what it needs; the recogniser may be let go at once.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/TextRecognition/Export.h"
#include "Platform/TextRecognition/Text.h"
#include "Platform/TextRecognition/TextRecognizerOptions.h"
#include "Platform/UI/Image.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::textrecognition {

class PLATFORM_TEXTRECOGNITION_EXPORT TextRecognizer {
public:
    // Nothing stands for "no result": the engine read the image but gave no page.
    using Completion = std::function<void(foundation::Result<std::optional<Text>>)>;

    static std::shared_ptr<TextRecognizer> textRecognizer(TextRecognizerOptions options = {});
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    const TextRecognizerOptions& options() const { return options_; }

    // Reads `image` on the recognition queue; see the header comment.
    void process(ui::Image image, Completion completion) const;

    // Reads `image` on the calling thread: what process() delivers.
    foundation::Result<std::optional<Text>> results(const ui::Image& image) const;

private:
    explicit TextRecognizer(TextRecognizerOptions options) : options_(options) {}

    TextRecognizerOptions options_;
};

}  // namespace platform::textrecognition
