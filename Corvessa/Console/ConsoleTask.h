// One timed unit of the runtime's work (downloading the app data, generating the page, ...), with an
// optional note, an optional error text and child tasks, so that an operation becomes a tree of timings.
//
// Tasks are shared: the creator, the parent and the task capture hold the same object, and two tasks are
// equal when their ids are. Coded as a JSON object with "id", "name", "startTime" and, when set, "note",
// "error", "endTime" and "childTasks" (dates as seconds since 2001-01-01 00:00:00 UTC).
//
// Thread safety: every member may be called from any thread; a task's own fields are guarded by its lock
// (the capture may encode a task while its owner still changes it).
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/UUID.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ConsoleTask {
public:
    // The task names the runtime uses; the raw value is the name shown.
    enum class Name {
        downloadAppData,              // "Download App Data"
        updateAppData,                // "Update App Data"
        downloadManifest,             // "Download Manifest"
        downloadResourcesAndModules,  // "Download Resources and Modules"
        checkManifestChanges,         // "Check Manifest Changes"
        checkModules,                 // "Check Modules"
        generateHTML,                 // "Generate HTML"
        bootstrapWorkerEnvironments,  // "Bootstrap Worker Environments"
        prefetchPageRef,              // "Prefetch PageRef"
        downloadLabelModules,         // "Download Label Modules"
    };
    static std::string rawValue(Name name);

    // A new task started now on `clock` (which must outlive the task), with a new random id.
    static std::shared_ptr<ConsoleTask> make(
        Name name, const platform::foundation::Clock& clock = platform::foundation::Clock::system());
    static std::shared_ptr<ConsoleTask> make(
        std::string name, const platform::foundation::Clock& clock = platform::foundation::Clock::system());

    ConsoleTask(platform::foundation::UUID id, std::string name, platform::foundation::Date startTime,
                const platform::foundation::Clock& clock);
    ConsoleTask(const ConsoleTask&) = delete;
    ConsoleTask& operator=(const ConsoleTask&) = delete;

    platform::foundation::UUID id() const { return id_; }
    const std::string& name() const { return name_; }

    std::optional<std::string> note() const;
    void setNote(std::optional<std::string> note);
    std::optional<std::string> error() const;
    void setError(std::optional<std::string> error);

    platform::foundation::Date startTime() const { return startTime_; }
    std::optional<platform::foundation::Date> endTime() const;
    // Nothing until the first child is added; then the children in the order they were added.
    std::optional<std::vector<std::shared_ptr<ConsoleTask>>> childTasks() const;

    void addChildTask(std::shared_ptr<ConsoleTask> child);
    // Sets the end time to now; calling it again moves the end time.
    void end();

    // True exactly when no error is set (an empty error text is a failure).
    bool isSuccess() const;
    // "never ended" without an end time; the elapsed milliseconds as "%.fms" when the end is later than
    // the start; otherwise "0".
    std::string duration() const;
    // The start time as "HH:mm:ss" in the machine's time zone.
    std::string timestamp() const;

    bool operator==(const ConsoleTask& other) const { return id_ == other.id_; }

    platform::foundation::JSON toJSON() const;
    // Throws nlohmann::json::exception when "id", "name" or "startTime" is missing, or a member (a child's
    // included) is of the wrong kind.
    static std::shared_ptr<ConsoleTask> fromJSON(const platform::foundation::JSON& json);

private:
    const platform::foundation::UUID id_;
    const std::string name_;
    const platform::foundation::Date startTime_;
    const platform::foundation::Clock& clock_;

    mutable std::mutex mutex_;
    std::optional<std::string> note_;
    std::optional<std::string> error_;
    std::optional<platform::foundation::Date> endTime_;
    std::optional<std::vector<std::shared_ptr<ConsoleTask>>> childTasks_;
};

}  // namespace corvessa
