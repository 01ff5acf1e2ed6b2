/*
 * Formats a reading error as kind, place and message, and supplies the dotted path text that
 * EncodingError uses too.
 */
#include "Kestrimo/UVM/DecodingError.h"

#include <utility>

namespace kestrimo {

namespace {

const char* kindName(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::typeMismatch: return "typeMismatch";
        case DecodingError::Kind::valueNotFound: return "valueNotFound";
        case DecodingError::Kind::keyNotFound: return "keyNotFound";
        case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    // Reached just for a value outside the enumerators, since the switch covers each of them.
    return "unknown";
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::vector<JSONCodingKeys> codingPath, std::string debugDescription)
    : kind_(kind), codingPath_(std::move(codingPath)), debugDescription_(std::move(debugDescription)) {}

std::string DecodingError::description() const {
    std::string text = kindName(kind_);
    // An error at the document root has an empty path, so the text goes straight from the kind to
    // the message, as in "dataCorrupted: ...".
    if (!codingPath_.empty()) text += " at \"" + codingPathText(codingPath_) + "\"";
    return text + ": " + debugDescription_;
}

std::string codingPathText(const std::vector<JSONCodingKeys>& codingPath) {
    std::string text;
    for (const auto& key : codingPath) {
        if (!text.empty()) text += ".";
        text += key.stringValue;
    }
    return text;
}

}  // namespace kestrimo
