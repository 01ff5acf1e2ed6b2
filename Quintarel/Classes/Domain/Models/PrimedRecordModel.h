// The engine's note of one record primed on the device: its id, the name and secondary text the
// offline screens show for it, and when it was last modified on the server.
//
// Equality compares all four fields (texts exactly, the date as an exact instant); the ordering
// compares `lastModifiedDate` alone, so two notes with the same date are neither less nor greater
// whatever their other fields. The value has no hash.
//
// JSON: {"id", "name", "subtitle", "lastModifiedDate"}, the date as a number of seconds since
// 2001-01-01; all four keys are required when decoding (a missing, null or mistyped one throws
// nlohmann::json::exception) and written on every encoding.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Export.h"

#include <deque>
#include <string>

namespace quintarel {

struct QUINTAREL_EXPORT PrimedRecordModel {
    std::string id;
    std::string name;
    std::string subtitle;
    platform::foundation::Date lastModifiedDate;

    bool operator==(const PrimedRecordModel&) const = default;
    bool operator<(const PrimedRecordModel& other) const { return lastModifiedDate < other.lastModifiedDate; }
    bool operator>(const PrimedRecordModel& other) const { return other < *this; }
    bool operator<=(const PrimedRecordModel& other) const { return !(other < *this); }
    bool operator>=(const PrimedRecordModel& other) const { return !(*this < other); }
};

// One object type's notes. A deque, as a primed chunk's notes mostly go in at one end of the list.
using PrimedRecordList = std::deque<PrimedRecordModel>;

QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const PrimedRecordModel& record);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, PrimedRecordModel& record);

}  // namespace quintarel
