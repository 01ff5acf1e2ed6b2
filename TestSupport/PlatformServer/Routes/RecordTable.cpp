#include "TestSupport/PlatformServer/Routes/RecordTable.h"

namespace testsupport {

using platform::foundation::JSON;

void RecordTable::put(const std::string& id, JSON record) {
    std::lock_guard lock(mutex_);
    records_[id] = std::move(record);
}

std::optional<JSON> RecordTable::get(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return std::nullopt;
    return found->second;
}

std::optional<JSON> RecordTable::update(const std::string& id, const JSON& values) {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return std::nullopt;
    auto& fields = found->second["fields"];
    for (const auto& [name, value] : values.items()) fields[name] = {{"value", value}, {"displayValue", nullptr}};
    return found->second;
}

}  // namespace testsupport
