// The comparison of the server's priming list of one object type with what is primed: listed records
// whose id is primed with an equal stamp (keep), not primed (add), or primed with another stamp
// (update). A delta sync narrows the type's primed records to keep and update, and primes add and
// update.
//
// Thread safety: a value type; the entries it holds are shared with the priming list.
#pragma once

#include "Quintarel/Classes/Domain/Models/PrimingRecordRepresentation.h"
#include "Quintarel/Export.h"

#include <string>
#include <vector>

namespace quintarel {

struct QUINTAREL_EXPORT ObjectDelta {
    std::string objectType;
    std::vector<PrimingRecord> recordsToKeep;
    std::vector<PrimingRecord> recordsToAdd;
    std::vector<PrimingRecord> recordsToUpdate;
};

}  // namespace quintarel
