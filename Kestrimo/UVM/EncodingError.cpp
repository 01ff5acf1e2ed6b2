/*
 * Builds and formats the error for a value that JSON cannot hold, borrowing the path text from the
 * decoding side.
 */
#include "Kestrimo/UVM/EncodingError.h"

#include "Kestrimo/UVM/DecodingError.h"

#include <utility>

namespace kestrimo {

EncodingError::EncodingError(std::any value, std::vector<JSONCodingKeys> codingPath)
    : value_(std::move(value)), codingPath_(std::move(codingPath)) {}

std::string EncodingError::description() const {
    // The quotes are printed even for an empty path, unlike in DecodingError.
    return "invalidValue at \"" + codingPathText(codingPath_) + "\": " + debugDescription_;
}

}  // namespace kestrimo
