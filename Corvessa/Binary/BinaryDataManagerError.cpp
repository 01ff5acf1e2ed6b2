/*
 * Turns the error's case into its fixed message; a value outside the enumeration yields an empty
 * string.
 */
#include "Corvessa/Binary/BinaryDataManagerError.h"

namespace corvessa {

std::string BinaryDataManagerError::description() const {
    switch (code_) {
        case Code::invalidImageURL: return "Image URL is invalid!";
        case Code::failedDownload: return "Binary data download failed!";
    }
    return {};
}

}  // namespace corvessa
