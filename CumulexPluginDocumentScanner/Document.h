// The answer of "scan": one document per recognition result, with the recognised text and its geometry
// (blocks, their lines, the lines' elements), and the picture as taken when it was asked for.
// Coordinates are integer pixels of the upright picture.
//
// JSON under the field names; every field is required on decoding except "imageBytes", which is left
// out when absent (never null). Decoding throws std::invalid_argument for a missing or mistyped field.
//
// Thread safety: values.
#pragma once

#include "CumulexPluginDocumentScanner/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cumulexplugindocumentscanner {

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT Frame {
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Frame&) const = default;
};

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT Point {
    std::int64_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT TextElement {
    std::string text;
    Frame frame;
    std::vector<Point> cornerPoints;
    std::vector<std::string> recognizedLangCodes;
    bool operator==(const TextElement&) const = default;
};

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT TextLine {
    std::string text;
    Frame frame;
    std::vector<Point> cornerPoints;
    std::vector<std::string> recognizedLangCodes;
    std::vector<TextElement> elements;
    bool operator==(const TextLine&) const = default;
};

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT TextBlock {
    std::string text;
    Frame frame;
    std::vector<Point> cornerPoints;
    std::vector<std::string> recognizedLangCodes;
    std::vector<TextLine> lines;
    bool operator==(const TextBlock&) const = default;
};

struct CUMULEXPLUGINDOCUMENTSCANNER_EXPORT Document {
    // "data:image/jpeg;base64," and the picture as taken, when asked for.
    std::optional<std::string> imageBytes;
    std::string text;
    std::vector<TextBlock> blocks;
    bool operator==(const Document&) const = default;
};

CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json, const Frame& frame);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json, Frame& frame);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json, const Point& point);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json, Point& point);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json, const TextElement& element);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json, TextElement& element);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json, const TextLine& line);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json, TextLine& line);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json, const TextBlock& block);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json, TextBlock& block);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void to_json(platform::foundation::JSON& json, const Document& document);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT void from_json(const platform::foundation::JSON& json, Document& document);

}  // namespace cumulexplugindocumentscanner
