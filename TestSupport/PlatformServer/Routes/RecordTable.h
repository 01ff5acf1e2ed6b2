// The records the record routes answer: record id to its JSON object (the record representation with
// "id", "apiName" and "fields", each field {"value", "displayValue"}), filled by the test. Internal to
// the platform server.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace testsupport {

class RecordTable {
public:
    RecordTable() = default;
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    // Stores `record` under `id`, replacing what was there.
    void put(const std::string& id, platform::foundation::JSON record);
    // The record, or nothing when there is none with this id.
    std::optional<platform::foundation::JSON> get(const std::string& id) const;
    // Sets each of `values` (field name to value) as the field's value and returns the changed record;
    // nothing when there is no record with this id.
    std::optional<platform::foundation::JSON> update(const std::string& id, const platform::foundation::JSON& values);

private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::foundation::JSON> records_;
};

}  // namespace testsupport
