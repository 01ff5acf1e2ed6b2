/*
 * Maps each error kind to a fixed text.
 */
#include "Quintarel/Classes/Services/RecordNamePrimerError.h"

namespace quintarel {

std::string RecordNamePrimerError::description() const {
    switch (kind_) {
        case Kind::noLayoutData: return "The operation couldn't be completed. (RecordNamePrimer.Errors.noLayoutData)";
        case Kind::noDastrelMetadata:
            return "The operation couldn't be completed. (RecordNamePrimer.Errors.noDastrelMetadata)";
        case Kind::noDastrelService:
            return "The operation couldn't be completed. (RecordNamePrimer.Errors.noDastrelService)";
    }
    // Reached only if kind_ holds a value outside the enumerators; a new kind needs its own case
    // above, or it gets this general text.
    return "The operation couldn't be completed. (RecordNamePrimer.Errors)";
}

}  // namespace quintarel
