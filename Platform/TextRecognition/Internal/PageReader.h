// Turns the engine's recognised page into the layer's text records: blocks of text type only, lines
// and words in the engine's order, languages mapped to two-letter tags.
//
// Thread safety: used on the thread that owns the engine.
#pragma once

#include "Platform/TextRecognition/Text.h"

namespace tesseract {
class TessBaseAPI;
}

namespace platform::textrecognition::internal {

// REQUIRES: `engine` has recognised its image.
Text readPage(tesseract::TessBaseAPI& engine);

}  // namespace platform::textrecognition::internal
