/*
 * Keeps settings in memory as one JSON object and mirrors them to a file. The constructor prepares
 * the folder and loads the file; reads then come from values_ alone, through object(), which the
 * typed getters convert with their own fallbacks. Changes go the other way: set() and remove()
 * build an altered copy, write it out, and only then make it current. One mutex covers both the
 * values and the file write, so the file follows the order of the changes.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace platform::foundation {

namespace {

JSON load(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    // A file that cannot be opened, such as one not yet written, gives an empty store and is left
    // where it is.
    if (!stream) return JSON::object();
    std::ostringstream text;
    text << stream.rdbuf();
    auto value = parseJSON(text.str());
    if (value && value->is_object()) return std::move(*value);
    std::error_code ignored;
    // The error code overload keeps a failed rename from throwing, so the store still opens,
    // empty.
    std::filesystem::rename(file, file.string() + ".corrupt", ignored);
    return JSON::object();
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    ApplicationData::createPrivateFolder(file_.parent_path());
    removeLeftoverTemporaries(file_.parent_path());
    values_ = load(file_);
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    static std::mutex mutex;
    // Never destroyed: any thread may read the defaults, also while the process exits.
    static auto* defaults = new std::shared_ptr<UserDefaults>();
    auto file = ApplicationData::root() / "UserDefaults.json";
    std::lock_guard lock(mutex);
    // A caller holding the earlier store keeps it alive with its own file; only the shared slot
    // moves on.
    if (!*defaults || (*defaults)->filePath() != file) *defaults = std::make_shared<UserDefaults>(file);
    return *defaults;
}

std::optional<JSON> UserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // The copy is made under the lock, so the typed getters convert it without holding the mutex.
    return *it;
}

bool UserDefaults::boolForKey(std::string_view key, bool defaultValue) const {
    auto value = object(key);
    if (!value) return defaultValue;
    if (value->is_boolean()) return value->get<bool>();
    // Compared as a double, so 0.5 is true here although integer() gives 0 for it.
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        return text == "true" || text == "YES" || text == "1";
    }
    return defaultValue;
}

std::string UserDefaults::string(std::string_view key, std::string_view defaultValue) const {
    auto value = object(key);
    if (value && value->is_string()) return value->get<std::string>();
    return std::string(defaultValue);
}

std::int64_t UserDefaults::integer(std::string_view key, std::int64_t defaultValue) const {
    auto value = object(key);
    if (!value) return defaultValue;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number()) {
        double number = std::trunc(value->get<double>());
        if (std::isnan(number)) return defaultValue;
        // The literal is 2^63, one past the largest int64, and casting a double that large is
        // undefined. In range, -2.9 is truncated to -2.
        if (number >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
        if (number <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(number);
    }
    return defaultValue;
}

double UserDefaults::doubleValue(std::string_view key, double defaultValue) const {
    auto value = object(key);
    if (!value) return defaultValue;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    return defaultValue;
}

void UserDefaults::set(std::string_view key, JSON value) {
    // Must precede the lock: remove() takes the same non-recursive mutex.
    if (value.is_null()) return remove(key);
    std::lock_guard lock(mutex_);
    // Working on a copy means that a throw from write() leaves values_ as it was.
    JSON updated = values_;
    updated[std::string(key)] = std::move(value);
    write(updated);
    values_ = std::move(updated);
}

void UserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (values_.find(key) == values_.end()) return;
    JSON updated = values_;
    updated.erase(std::string(key));
    write(updated);
    values_ = std::move(updated);
}

void UserDefaults::write(const JSON& values) const { replaceFile(file_, toJSONString(values)); }

}  // namespace platform::foundation
