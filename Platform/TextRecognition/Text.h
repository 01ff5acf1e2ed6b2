// What a recogniser read from one image: the full text and its blocks, each block's lines and each line's
// elements (words). Frames and corner points are in pixels of the recognised bitmap, origin top left;
// corner points are the frame's four corners clockwise from the top left. A recognised language has a
// two-letter tag, or none when the engine's language is one this layer does not know.
//
// Thread safety: values.
#pragma once

#include "Platform/TextRecognition/Export.h"
#include "Platform/UI/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::textrecognition {

struct PLATFORM_TEXTRECOGNITION_EXPORT RecognizedLanguage {
    std::optional<std::string> languageCode;
    bool operator==(const RecognizedLanguage&) const = default;
};

struct PLATFORM_TEXTRECOGNITION_EXPORT TextElement {
    std::string text;
    ui::Rect frame;
    std::vector<ui::Point> cornerPoints;
    std::vector<RecognizedLanguage> recognizedLanguages;
};

struct PLATFORM_TEXTRECOGNITION_EXPORT TextLine {
    std::string text;
    ui::Rect frame;
    std::vector<ui::Point> cornerPoints;
    std::vector<RecognizedLanguage> recognizedLanguages;
    std::vector<TextElement> elements;
};

struct PLATFORM_TEXTRECOGNITION_EXPORT TextBlock {
    // Its lines' texts joined by one line feed.
    std::string text;
    ui::Rect frame;
    std::vector<ui::Point> cornerPoints;
    std::vector<RecognizedLanguage> recognizedLanguages;
    std::vector<TextLine> lines;
};

struct PLATFORM_TEXTRECOGNITION_EXPORT Text {
    // The engine's full text without trailing line feeds.
    std::string text;
    std::vector<TextBlock> blocks;
};

}  // namespace platform::textrecognition
