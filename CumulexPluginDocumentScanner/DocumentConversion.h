// Turns what the text recogniser read into the records that cross the bridge. Every coordinate is
// checked before it is truncated towards zero: it must be finite, at least -2^63 and below 2^63. One
// value that fails makes the whole conversion fail (none), so no partial document is returned. A frame's
// width and height are those of the rectangle with a non-negative extent; a language without a tag
// becomes "".
//
// Thread safety: pure functions.
#pragma once

#include "CumulexPluginDocumentScanner/Document.h"
#include "CumulexPluginDocumentScanner/Export.h"
#include "Platform/TextRecognition/Text.h"

#include <optional>
#include <string>

namespace cumulexplugindocumentscanner {

CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::optional<Frame> toFrame(const platform::ui::Rect& rect);
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::optional<Point> toPoint(const platform::ui::Point& point);

// One document of `text` with `imageBytes`; none when any coordinate fails the check.
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::optional<Document> toDocument(const platform::textrecognition::Text& text,
                                                                      std::optional<std::string> imageBytes);

}  // namespace cumulexplugindocumentscanner
