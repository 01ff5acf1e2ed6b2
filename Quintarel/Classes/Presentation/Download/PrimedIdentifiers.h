// The ids and modification stamps of the primed records of each object type, against which the next
// sync computes what changed. Not observable; its owner reads and changes `records` in place.
//
// RecordIdentifier: equal when id and stamp are exactly equal; ordered by the stamp alone, so two
// identifiers with the same stamp and different ids are neither less nor greater and not equal.
//
// Thread safety: none; the primer uses it from its serial executor.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Quintarel/Export.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PrimedIdentifiers {
public:
    struct QUINTAREL_EXPORT RecordIdentifier {
        std::string id;
        platform::foundation::Date sysModStamp;

        bool operator==(const RecordIdentifier&) const = default;
        bool operator<(const RecordIdentifier& other) const { return sysModStamp < other.sysModStamp; }
        bool operator>(const RecordIdentifier& other) const { return other < *this; }
        bool operator<=(const RecordIdentifier& other) const { return !(*this > other); }
        bool operator>=(const RecordIdentifier& other) const { return !(*this < other); }
    };

    PrimedIdentifiers() = default;
    PrimedIdentifiers(const PrimedIdentifiers&) = delete;
    PrimedIdentifiers& operator=(const PrimedIdentifiers&) = delete;

    // One type's identifiers: a deque, as a primed chunk's mostly go in at one end of the list.
    using Identifiers = std::deque<RecordIdentifier>;

    // Object type API name to its identifiers, in the order their writer stored them. Equality does not
    // depend on the table's order.
    std::map<std::string, Identifiers> records;

    bool operator==(const PrimedIdentifiers& other) const { return records == other.records; }
};

}  // namespace quintarel
