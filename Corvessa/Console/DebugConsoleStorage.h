// The JSON file behind one console list: "<record type>-list.json" (ConsoleLog-list.json,
// ConsoleTask-list.json) in the console folder, holding one compact JSON array of the records.
//
// The folder is "Library" under the application-data root unless a caller names another. Folder and
// file are private to the user (0700 and 0600). A write replaces the list durably (replaceFile: a
// temporary file flushed to disk, renamed over the list, the folder flushed), so a crash or a power loss
// leaves the old or the new list, never a torn one; making a storage removes the temporary files that
// interrupted writes left in the folder. Nothing here reports a failure: an unreadable list reads as
// empty and a failed write is dropped.
//
// Thread safety: one storage is used by one console logger, on that logger's queue; two storages of the
// same file may write at the same time (the last rename wins).
#pragma once

#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/JSON.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace corvessa {

// How a console list keeps its records: the value held, the type name of the file and the coding.
template <class T>
struct ConsoleRecord;

template <>
struct CORVESSA_EXPORT ConsoleRecord<ConsoleLog> {
    using Value = ConsoleLog;
    static constexpr std::string_view typeName = "ConsoleLog";
    static platform::foundation::JSON encode(const Value& value) { return value.toJSON(); }
    static Value decode(const platform::foundation::JSON& json) { return ConsoleLog::fromJSON(json); }
};

template <>
struct CORVESSA_EXPORT ConsoleRecord<ConsoleTask> {
    using Value = std::shared_ptr<ConsoleTask>;
    static constexpr std::string_view typeName = "ConsoleTask";
    static platform::foundation::JSON encode(const Value& value) { return value->toJSON(); }
    static Value decode(const platform::foundation::JSON& json) { return ConsoleTask::fromJSON(json); }
};

template <class T>
class CORVESSA_EXPORT DebugConsoleStorage {
public:
    using Value = typename ConsoleRecord<T>::Value;

    // "Library" under the application-data root; nothing when the root cannot be found or made.
    static std::optional<std::filesystem::path> defaultFolder();

    // The storage of the list file in `folder` (made when missing); creates an empty file when there is
    // none. Nothing when the folder or the file cannot be made.
    static std::unique_ptr<DebugConsoleStorage> make(const std::filesystem::path& folder);

    DebugConsoleStorage(const DebugConsoleStorage&) = delete;
    DebugConsoleStorage& operator=(const DebugConsoleStorage&) = delete;

    const std::filesystem::path& fileURL() const { return file_; }

    // The stored list; an empty list when the file is missing, empty, not JSON, or any element does not
    // decode.
    std::vector<Value> retrieveValues() const;
    // Replaces the file's contents with the list; a failure is dropped.
    void storeValues(const std::vector<Value>& values) const;

private:
    explicit DebugConsoleStorage(std::filesystem::path file) : file_(std::move(file)) {}
    std::filesystem::path file_;
};

extern template class DebugConsoleStorage<ConsoleLog>;
extern template class DebugConsoleStorage<ConsoleTask>;

}  // namespace corvessa
