// The records of one object type to prime: the object API name and the record ids (possibly none).
//
// Thread safety: immutable; shared by reference.
#pragma once

#include "Ivrendale/Export.h"

#include <string>
#include <utility>
#include <vector>

namespace ivrendale {

class IVRENDALE_EXPORT RecordPrimingEntry {
public:
    RecordPrimingEntry(std::string objectType, std::vector<std::string> recordIds)
        : objectType_(std::move(objectType)), recordIds_(std::move(recordIds)) {}
    virtual ~RecordPrimingEntry() = default;

    RecordPrimingEntry(const RecordPrimingEntry&) = delete;
    RecordPrimingEntry& operator=(const RecordPrimingEntry&) = delete;

    const std::string& objectType() const { return objectType_; }
    const std::vector<std::string>& recordIds() const { return recordIds_; }

private:
    const std::string objectType_;
    const std::vector<std::string> recordIds_;
};

}  // namespace ivrendale
