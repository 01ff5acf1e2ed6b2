// Priming parameters naming records by object type. The entries are shared, not copied. No entries
// means nothing to prime.
//
// Thread safety: immutable; shared by reference.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/PrimingParams.h"
#include "Ivrendale/RecordPrimingEntry.h"

#include <memory>
#include <utility>
#include <vector>

namespace ivrendale {

class IVRENDALE_EXPORT RecordParams : public PrimingParams {
public:
    explicit RecordParams(std::vector<std::shared_ptr<const RecordPrimingEntry>> primingEntries)
        : primingEntries_(std::move(primingEntries)) {}

    RecordParams(const RecordParams&) = delete;
    RecordParams& operator=(const RecordParams&) = delete;

    const std::vector<std::shared_ptr<const RecordPrimingEntry>>& primingEntries() const { return primingEntries_; }

private:
    const std::vector<std::shared_ptr<const RecordPrimingEntry>> primingEntries_;
};

}  // namespace ivrendale
