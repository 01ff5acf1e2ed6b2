#include "TestSupport/PlatformServer/Routes/RecordTable.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ISO8601.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testsupport {

using platform::foundation::Date;
using platform::foundation::JSON;

namespace {

constexpr const char* kStamp = "systemModstamp";

// How many levels deeper than the record itself the deepest answer carrying it holds its values (see the
// header).
constexpr std::size_t kDeepestAnswerLevels = 6;

JSON lineOf(const RecordTable::Edit& edit) {
    return JSON{{"key", edit.key ? JSON(*edit.key) : JSON(nullptr)},
                {"id", edit.id},
                {"fields", edit.fields},
                {kStamp, edit.stamp ? JSON(*edit.stamp) : JSON(nullptr)}};
}

std::optional<Date> stampOf(const JSON& record) {
    const auto found = record.find(kStamp);
    if (found == record.end() || !found->is_string()) return std::nullopt;
    return platform::foundation::parseISO8601FractionalInternetDateTime(found->get_ref<const std::string&>());
}

// The stamp of an edit made at `now`: that second, and at least a second past the record's stamp. Whole
// seconds, so the text is exactly the time meant.
std::string nextStamp(const JSON& record, Date now) {
    double seconds = std::floor(now.secondsSince1970());
    if (const auto previous = stampOf(record)) seconds = std::max(seconds, std::floor(previous->secondsSince1970()) + 1);
    return platform::foundation::iso8601InternetDateTime(Date::fromSecondsSince1970(seconds));
}

// The edit a line of the log holds; nothing for a line that holds none. A member may be missing (a line
// written before stamps were kept has none).
std::optional<RecordTable::Edit> editOf(const std::string& line) {
    const auto parsed = platform::foundation::parseJSON(line);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto text = [&](const char* name) {
        const auto found = parsed->find(name);
        return found != parsed->end() && found->is_string() ? std::optional<std::string>(found->get<std::string>())
                                                            : std::nullopt;
    };
    const auto id = text("id");
    const auto fields = parsed->find("fields");
    if (!id || fields == parsed->end() || !fields->is_object()) return std::nullopt;
    return RecordTable::Edit{text("key"), *id, *fields, text(kStamp)};
}

}  // namespace

JSON RecordTable::recordOf(const std::string& text) { return platform::foundation::parseJSONOrThrow(text); }

bool RecordTable::readable(const std::string& text) {
    return platform::foundation::isJSON(std::string(kDeepestAnswerLevels, '[') + text +
                                        std::string(kDeepestAnswerLevels, ']'));
}

void RecordTable::setSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

std::string* RecordTable::storedText(const std::string& id) {
    if (const auto found = records_.find(id); found != records_.end()) return &found->second;
    auto record = source_ ? source_(id) : std::nullopt;
    if (!record) return nullptr;
    return &(records_[id] = platform::foundation::toJSONString(*record));
}

void RecordTable::put(const std::string& id, JSON record) {
    auto text = platform::foundation::toJSONString(record);
    std::lock_guard lock(mutex_);
    records_[id] = std::move(text);
    edited_.erase(id);
}

std::optional<JSON> RecordTable::get(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return source_ ? source_(id) : std::nullopt;
    return recordOf(found->second);
}

bool RecordTable::isEdited(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return edited_.contains(id);
}

bool RecordTable::moveStamp(const std::string& id, double seconds) {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return false;
    auto record = recordOf(found->second);
    const auto stamp = stampOf(record);
    if (!stamp) return false;
    record[kStamp] = platform::foundation::iso8601InternetDateTime(stamp->addingSeconds(seconds));
    found->second = platform::foundation::toJSONString(record);
    return true;
}

void RecordTable::applyFields(const Edit& edit, JSON& record) {
    auto& fields = record["fields"];
    for (const auto& [name, value] : edit.fields.items()) fields[name] = {{"value", value}, {"displayValue", nullptr}};
    record[kStamp] = edit.stamp.value_or(nextStamp(record, Date()));
}

void RecordTable::take(const Edit& edit) {
    edited_.insert(edit.id);
    if (edit.key) keys_.insert(*edit.key);
    edits_.push_back(edit);
}

std::optional<JSON> RecordTable::update(const std::string& id, const JSON& values, const std::optional<std::string>& key) {
    std::lock_guard lock(mutex_);
    auto* const text = storedText(id);
    if (!text) return std::nullopt;
    auto record = recordOf(*text);
    if (key && keys_.contains(*key)) return record;
    Edit edit{key, id, values, nextStamp(record, platform::foundation::Clock::system().now())};
    applyFields(edit, record);
    auto edited = platform::foundation::toJSONString(record);
    if (!readable(edited)) throw UnreadableEdit("the edited record nests deeper than its answers are read");
    if (log_) {
        // Written before the edit is answered: the log never lacks an edit a client was told of.
        std::ofstream file(*log_, std::ios::app);
        file << lineOf(edit).dump() << "\n" << std::flush;
        if (!file) throw std::runtime_error("the record edit log cannot be written");
    }
    take(edit);
    *text = std::move(edited);
    return record;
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
            if (!edit || (edit->key && keys_.contains(*edit->key))) continue;
            auto* const stored = storedText(edit->id);
            if (!stored) continue;
            auto record = recordOf(*stored);
            applyFields(*edit, record);
            auto edited = platform::foundation::toJSONString(record);
            // An edit an older server took although an answer could not carry its record.
            if (!readable(edited)) continue;
            take(*edit);
            *stored = std::move(edited);
        }
    }
    std::ofstream out(file, std::ios::app);
    // A line cut short stays a line of its own, so the next edit is not glued to it.
    if (!endsInLine) out << "\n" << std::flush;
    if (!out) throw std::runtime_error("the record edit log cannot be opened");
    log_ = file;
}

}  // namespace testsupport
