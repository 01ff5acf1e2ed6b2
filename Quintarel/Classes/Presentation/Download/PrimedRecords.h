// The primed records of each object type, with the name and subtitle the offline screens show; kept
// across launches as JSON under "Quintarel.PrimedRecords".
//
// Writing `records` (whole or in place) sends the change notice first; its publisher gives the present
// table, then every table written. A type's notes are a shared list (SharedPrimedRecordList): a reader that
// takes one under the table's lock keeps it unchanged while the table goes on.
//
// JSON: {"records": {"<type>": [<primed record>, ...]}}; decoding needs "records" as an object of arrays
// of complete records and ignores other members; any gap fails the whole decoding.
//
// Equality does not depend on table order: the same set of types (exact names) and, per type, equal
// lists.
//
// Thread safety: none of its own; the primer writes from its serial executor.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Quintarel/Classes/Domain/Models/SharedPrimedRecordList.h"
#include "Quintarel/Export.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PrimedRecords : public platform::reactive::ObservableObject {
public:
    using Records = std::map<std::string, SharedPrimedRecordList>;

    explicit PrimedRecords(Records records);

    // Throws nlohmann::json::exception when `json` is not of the form above.
    static std::shared_ptr<PrimedRecords> decode(const platform::foundation::JSON& json);
    platform::foundation::JSON encode() const;

    platform::reactive::Published<Records> records;

    bool operator==(const PrimedRecords& other) const;
};

}  // namespace quintarel
