// How the primer reaches the record-name lookup: the names, secondary texts and stamps of one primed
// chunk's records, as the worker's data service holds them.
//
// Thread safety: as the implementation states.
#pragma once

#include "Quintarel/Classes/Domain/Models/DastrelRecordModel.h"
#include "Quintarel/Export.h"
#include "Tessaline/Record.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT RecordNameDastrelExecuting {
public:
    using NamesCompletion = std::function<void(std::optional<std::vector<DastrelRecordModel>>)>;

    virtual ~RecordNameDastrelExecuting() = default;

    // The records of `entityType` (only their ids are read) as the data service answers them; nothing
    // when the lookup failed. `completion` runs exactly once.
    virtual void getRecordNames(const std::string& entityType, const std::vector<tessaline::Record>& records,
                                NamesCompletion completion) const = 0;
};

}  // namespace quintarel
