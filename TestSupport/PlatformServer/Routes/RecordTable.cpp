#include "TestSupport/PlatformServer/Routes/RecordTable.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testsupport {

using platform::foundation::JSON;

namespace {

JSON lineOf(const RecordTable::Edit& edit) {
    return JSON{{"key", edit.key ? JSON(*edit.key) : JSON(nullptr)}, {"id", edit.id}, {"fields", edit.fields}};
}

std::optional<RecordTable::Edit> editOf(const std::string& line) {
    const auto parsed = platform::foundation::parseJSON(line);
    if (!parsed || !parsed->is_object() || !(*parsed)["id"].is_string() || !(*parsed)["fields"].is_object()) {
        return std::nullopt;
    }
    const auto& key = (*parsed)["key"];
    return RecordTable::Edit{key.is_string() ? std::optional<std::string>(key.get<std::string>()) : std::nullopt,
                             (*parsed)["id"].get<std::string>(), (*parsed)["fields"]};
}

}  // namespace

void RecordTable::put(const std::string& id, JSON record) {
    std::lock_guard lock(mutex_);
    records_[id] = std::move(record);
    edited_.erase(id);
}

std::optional<JSON> RecordTable::get(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return std::nullopt;
    return found->second;
}

bool RecordTable::isEdited(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return edited_.contains(id);
}

bool RecordTable::apply(const Edit& edit) {
    const auto found = records_.find(edit.id);
    if (found == records_.end()) return false;
    auto& fields = found->second["fields"];
    for (const auto& [name, value] : edit.fields.items()) fields[name] = {{"value", value}, {"displayValue", nullptr}};
    edited_.insert(edit.id);
    if (edit.key) keys_.insert(*edit.key);
    edits_.push_back(edit);
    return true;
}

std::optional<JSON> RecordTable::update(const std::string& id, const JSON& values, const std::optional<std::string>& key) {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return std::nullopt;
    if (key && keys_.contains(*key)) return found->second;
    Edit edit{key, id, values};
    if (log_) {
        // Written before the edit is answered: the log never lacks an edit a client was told of.
        std::ofstream file(*log_, std::ios::app);
        file << lineOf(edit).dump() << "\n" << std::flush;
        if (!file) throw std::runtime_error("the record edit log cannot be written");
    }
    apply(edit);
    return records_.find(id)->second;
}

std::vector<RecordTable::Edit> RecordTable::edits() const {
    std::lock_guard lock(mutex_);
    return edits_;
}

void RecordTable::keepEditsIn(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    bool endsInLine = true;
    {
        std::ifstream in(file, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        endsInLine = text.empty() || text.back() == '\n';
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const auto edit = editOf(line);
            if (edit && !(edit->key && keys_.contains(*edit->key))) apply(*edit);
        }
    }
    std::ofstream out(file, std::ios::app);
    // A line cut short stays a line of its own, so the next edit is not glued to it.
    if (!endsInLine) out << "\n" << std::flush;
    if (!out) throw std::runtime_error("the record edit log cannot be opened");
    log_ = file;
}

}  // namespace testsupport
