#include "CumulexPluginDocumentScanner/DocumentConversion.h"

#include <cmath>

namespace cumulexplugindocumentscanner {

namespace {

namespace recognition = platform::textrecognition;

// 2^63: the first value a signed 64-bit integer cannot hold.
constexpr double kIntegerLimit = 9223372036854775808.0;

std::optional<std::int64_t> truncated(double value) {
    // NaN compares false with both limits, so isfinite has to catch it. The limits are uneven
    // because -2^63 fits and 2^63 does not; casting a value outside them would be undefined
    // behaviour. A value of -3.7 gives -3.
    if (!std::isfinite(value) || value < -kIntegerLimit || value >= kIntegerLimit) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(value));
}

std::optional<std::vector<Point>> toPoints(const std::vector<platform::ui::Point>& points) {
    std::vector<Point> converted;
    for (const auto& point : points) {
        auto value = toPoint(point);
        if (!value) return std::nullopt;
        converted.push_back(*value);
    }
    return converted;
}

std::vector<std::string> languageCodes(const std::vector<recognition::RecognizedLanguage>& languages) {
    std::vector<std::string> codes;
    // A language without a code still adds an entry, so the list keeps one entry per language in
    // the same order.
    for (const auto& language : languages) codes.push_back(language.languageCode.value_or(""));
    return codes;
}

// Fills the four fields every text item has; false when a coordinate fails the check.
template <class Record, class Item>
bool convertItem(const Item& item, Record& record) {
    auto frame = toFrame(item.frame);
    auto corners = toPoints(item.cornerPoints);
    // Both results are checked before the record is written, so a false leaves it untouched.
    if (!frame || !corners) return false;
    record.text = item.text;
    record.frame = *frame;
    record.cornerPoints = std::move(*corners);
    record.recognizedLangCodes = languageCodes(item.recognizedLanguages);
    return true;
}

std::optional<TextLine> toTextLine(const recognition::TextLine& line) {
    TextLine record;
    if (!convertItem(line, record)) return std::nullopt;
    for (const auto& element : line.elements) {
        TextElement converted;
        if (!convertItem(element, converted)) return std::nullopt;
        record.elements.push_back(std::move(converted));
    }
    return record;
}

std::optional<TextBlock> toTextBlock(const recognition::TextBlock& block) {
    TextBlock record;
    if (!convertItem(block, record)) return std::nullopt;
    for (const auto& line : block.lines) {
        auto converted = toTextLine(line);
        if (!converted) return std::nullopt;
        record.lines.push_back(std::move(*converted));
    }
    return record;
}

}  // namespace

std::optional<Frame> toFrame(const platform::ui::Rect& rect) {
    auto x = truncated(rect.origin.x), y = truncated(rect.origin.y);
    // The sign is dropped before the range check, so a width of -20.9 gives 20 and one of -2^63
    // fails. Origin and size are truncated separately: x 10.6 with width 5.6 gives 10 and 5, an
    // edge at 15 although the rectangle reaches 16.2.
    auto width = truncated(std::fabs(rect.size.width)), height = truncated(std::fabs(rect.size.height));
    if (!x || !y || !width || !height) return std::nullopt;
    return Frame{*x, *y, *width, *height};
}

std::optional<Point> toPoint(const platform::ui::Point& point) {
    auto x = truncated(point.x), y = truncated(point.y);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

std::optional<Document> toDocument(const recognition::Text& text, std::optional<std::string> imageBytes) {
    Document document{std::move(imageBytes), text.text, {}};
    for (const auto& block : text.blocks) {
        auto converted = toTextBlock(block);
        if (!converted) return std::nullopt;
        document.blocks.push_back(std::move(*converted));
    }
    return document;
}

}  // namespace cumulexplugindocumentscanner
