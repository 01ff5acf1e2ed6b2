/*
 * Builds the load failures of the draft errors and their log texts. Each factory fixes one kind,
 * and description() chooses the text from it; only the queue failure takes a cause.
 */
#include "Nolvaren/Classes/Presentation/NolvarenViewModelError.h"

namespace nolvaren {

NolvarenViewModelError NolvarenViewModelError::draftQueueNotAvailable(platform::foundation::ErrorPtr cause) {
    return NolvarenViewModelError(Kind::draftQueueNotAvailable, std::move(cause));
}

NolvarenViewModelError NolvarenViewModelError::draftManagerNotAvailable() {
    return NolvarenViewModelError(Kind::draftManagerNotAvailable, nullptr);
}

NolvarenViewModelError NolvarenViewModelError::vsdkServiceNotAvailable() {
    return NolvarenViewModelError(Kind::vsdkServiceNotAvailable, nullptr);
}

std::string NolvarenViewModelError::description() const {
    switch (kind_) {
        case Kind::draftQueueNotAvailable:
            // A null cause leaves the text after the colon empty.
            return "NolvarenViewModel -- Draft Queue not available: " + (cause_ ? cause_->description() : std::string());
        case Kind::draftManagerNotAvailable: return "NolvarenViewModel -- Draft Manager not available";
        case Kind::vsdkServiceNotAvailable: return "NolvarenViewModel -- Gallowin not available/provided";
    }
    // Reached only if kind_ holds a value outside the enumeration.
    return "NolvarenViewModel -- Unknown error";
}

}  // namespace nolvaren
