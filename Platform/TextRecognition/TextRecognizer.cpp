/*
 * Reads text from an image with Tesseract. process() moves the work to a serial queue and there
 * calls results(), which checks the bitmap, picks the language data for the script and passes both
 * to recognise(). That sets up a new engine for the call, feeds it grey pixels and lets
 * internal::readPage collect the page. The failures checked on the way come back as
 * TextRecognitionError values in the result.
 */
#include "Platform/TextRecognition/TextRecognizer.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/TextRecognition/Internal/PageReader.h"
#include "Platform/TextRecognition/OneEngineThread.h"
#include "Platform/TextRecognition/TextRecognitionError.h"

#include <tesseract/baseapi.h>

#include <cstdint>
#include <vector>

namespace platform::textrecognition {

namespace {

using foundation::makeError;
using Outcome = foundation::Result<std::optional<Text>>;

// The resolution the engine assumes for a picture that names none: a page photographed or scanned at
// ordinary document quality.
constexpr int kSourceResolution = 150;

const std::shared_ptr<dispatch::DispatchQueue>& recognitionQueue() {
    // Never destroyed: a recognition may still run on it while the process exits.
    static const auto* queue = new std::shared_ptr<dispatch::DispatchQueue>(
        dispatch::DispatchQueue::makeSerial("platform.textrecognition"));
    return *queue;
}

Outcome failure(TextRecognitionError::Kind kind, std::string description) {
    return Outcome::failure(makeError(TextRecognitionError(kind, std::move(description))));
}

// One grey byte per pixel, row by row, the premultiplied colour laid over white.
std::vector<std::uint8_t> greyOverWhite(const ui::Bitmap& bitmap) {
    std::vector<std::uint8_t> grey;
    grey.reserve(bitmap.premultipliedARGB.size());
    for (std::uint32_t word : bitmap.premultipliedARGB) {
        // Over white, a premultiplied channel gains 255 minus alpha. Half-transparent red
        // 0x80800000 has white = 127 and becomes 255, 127, 127, which the weights below turn into
        // grey 165.
        const std::uint32_t white = 255 - (word >> 24);
        const std::uint32_t red = ((word >> 16) & 0xFF) + white, green = ((word >> 8) & 0xFF) + white,
                            blue = (word & 0xFF) + white;
        // The weights add up to 1000 and the 500 rounds to nearest, so pure white stays 255. No
        // channel may exceed its alpha, or the sum could pass 255 and wrap in the cast.
        grey.push_back(std::uint8_t((red * 299 + green * 587 + blue * 114 + 500) / 1000));
    }
    return grey;
}

Outcome recognise(const ui::Bitmap& bitmap, const std::string& language) {
    // Declared before the engine so that it outlives it; locals are destroyed in reverse order.
    const OneEngineThread oneThread;
    tesseract::TessBaseAPI engine;
    if (engine.Init(nullptr, language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        return failure(TextRecognitionError::Kind::missingLanguageData,
                       "The text recognition data \"" + language + "\" is not installed.");
    }
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    const auto grey = greyOverWhite(bitmap);
    // One byte per pixel and no padding between rows, so the bytes per line equal the width.
    engine.SetImage(grey.data(), bitmap.width, bitmap.height, 1, bitmap.width);
    // Has to follow SetImage, because the resolution belongs to the image that is set.
    engine.SetSourceResolution(kSourceResolution);
    if (engine.Recognize(nullptr) != 0) {
        return failure(TextRecognitionError::Kind::engineFailed, "The text recognition engine failed.");
    }
    return Outcome::success(internal::readPage(engine));
}

}  // namespace

// The constructor is private, which rules out std::make_shared.
std::shared_ptr<TextRecognizer> TextRecognizer::textRecognizer(TextRecognizerOptions options) {
    return std::shared_ptr<TextRecognizer>(new TextRecognizer(options));
}

void TextRecognizer::process(ui::Image image, Completion completion) const {
    dispatch::OnceCallback<void(Outcome)> answer(std::move(completion));
    recognitionQueue()->async([options = options_, image = std::move(image), answer = std::move(answer).share()] {
        // Works on a recogniser made from the copied options, so the one process() was called on
        // is not touched here.
        answer(TextRecognizer(options).results(image));
    });
}

foundation::Result<std::optional<Text>> TextRecognizer::results(const ui::Image& image) const {
    const auto bitmap = image.pixels();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) {
        return failure(TextRecognitionError::Kind::noBitmap, "The image has no pixels to read.");
    }
    return recognise(*bitmap, languageData(options_.script));
}

}  // namespace platform::textrecognition
