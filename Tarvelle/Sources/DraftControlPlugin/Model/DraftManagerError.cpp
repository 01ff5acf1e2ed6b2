/*
 * Gives the draft model's failures a text form for its log lines.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftManagerError.h"

namespace tarvelle {

std::string DraftManagerError::description() const {
    switch (value) {
    case Case::other:
        // A missing wrapped error is written as "other(error: nil)".
        return "other(error: " + (wrapped ? wrapped->description() : std::string("nil")) + ")";
    case Case::vsdkServiceNotAvailable:
        return "vsdkServiceNotAvailable";
    case Case::dastrelDraftManagerNotAvailable:
        return "dastrelDraftManagerNotAvailable";
    case Case::dastrelDataServiceNotAvailable:
        return "dastrelDataServiceNotAvailable";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

}  // namespace tarvelle
