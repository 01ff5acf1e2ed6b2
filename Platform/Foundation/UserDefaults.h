// User defaults: a small key-value store of JSON values, kept in one JSON file.
//
// Every change is written at once and durably (replaceFile): the whole store goes to a temporary file
// (mode 0600) in the same folder, flushed to disk, which then replaces the store file by rename, so a
// crash or a power loss leaves either the old or the new file, never a torn one. Opening a store removes
// the temporary files that interrupted writes left in its folder. A store file that cannot be read as a JSON object is moved aside to
// "<file>.corrupt" and the store starts empty.
//
// Thread safety: all functions may be called from any thread; changes are applied and written in one
// order.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/JSON.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT UserDefaults {
public:
    // The store kept in `file`, loaded now when the file exists. Its folder is made (private and durable,
    // as ApplicationData::createPrivateFolder makes it) when missing; throws std::filesystem::filesystem_error
    // when it cannot be.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The store "UserDefaults.json" under ApplicationData::root(). After the root changes, the next call
    // returns the store of the new root.
    static std::shared_ptr<UserDefaults> standard();

    const std::filesystem::path& filePath() const { return file_; }

    // The value under `key`; nothing when there is none.
    std::optional<JSON> object(std::string_view key) const;
    // A JSON boolean; a number is true when not 0; the texts "true", "YES" and "1" are true, other
    // texts false. `defaultValue` when the key is missing or holds another kind of value.
    bool boolForKey(std::string_view key, bool defaultValue = false) const;
    // A JSON text; `defaultValue` otherwise.
    std::string string(std::string_view key, std::string_view defaultValue = {}) const;
    // A JSON number (truncated towards zero, clamped to the range) or a boolean (0 or 1); `defaultValue`
    // otherwise.
    std::int64_t integer(std::string_view key, std::int64_t defaultValue = 0) const;
    // A JSON number or a boolean (0 or 1); `defaultValue` otherwise.
    double doubleValue(std::string_view key, double defaultValue = 0) const;

    // Stores `value` under `key` and writes the file; a null value removes the key. Throws
    // std::filesystem::filesystem_error when the file cannot be written; the store is then unchanged.
    void set(std::string_view key, JSON value);
    // Removes `key` and writes the file (nothing is written when the key is missing). Throws as `set`.
    void remove(std::string_view key);

private:
    void write(const JSON& values) const;

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    JSON values_;
};

}  // namespace platform::foundation
