/*
 * Builds the log text for a drafts list failure: the kind picks the wording, and the underlying
 * error or the API name is appended where that kind uses it.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftsListError.h"

namespace nolvaren {

std::string DraftsListError::logLine() const {
    const std::string prefix = "DraftsListViewModel -- ";
    // The underlying error may be null: deleteFailed without one ends in "Draft delete failed:
    // unknown error".
    const auto carried = underlying ? underlying->description() : std::string("unknown error");
    switch (kind) {
        case Kind::draftQueueNotAvailable: return prefix + "Draft Queue not available: " + carried;
        case Kind::objectLayoutNotAvailable: return prefix + "Object Layout not available for " + apiName;
        case Kind::deleteFailed: return prefix + "Draft delete failed: " + carried;
        case Kind::draftManagerNotAvailable: return prefix + "Draft Manager not available";
        case Kind::vsdkServiceNotAvailable: return prefix + "Gallowin not available/provided";
    }
    return prefix + "Unknown error";
}

}  // namespace nolvaren
