/*
 * Times one piece of work and converts whole trees of such tasks to and from JSON. A task is
 * created with its start time, may collect a note, an error and children while it runs, and gets
 * its end time from a separate call. Identity, name and start never change and are read without
 * locking; everything else goes through the task's mutex. Encoding and decoding both recurse
 * through the children.
 */
#include "Corvessa/Console/ConsoleTask.h"

#include "Corvessa/Common/VSDKFormatters.h"
#include "Platform/Foundation/JSON.h"

#include <cstdio>
#include <utility>

namespace corvessa {

using platform::foundation::Clock;
using platform::foundation::Date;
using platform::foundation::JSON;
using platform::foundation::UUID;

std::string ConsoleTask::rawValue(Name name) {
    switch (name) {
        case Name::downloadAppData: return "Download App Data";
        case Name::updateAppData: return "Update App Data";
        case Name::downloadManifest: return "Download Manifest";
        case Name::downloadResourcesAndModules: return "Download Resources and Modules";
        case Name::checkManifestChanges: return "Check Manifest Changes";
        case Name::checkModules: return "Check Modules";
        case Name::generateHTML: return "Generate HTML";
        case Name::bootstrapWorkerEnvironments: return "Bootstrap Worker Environments";
        case Name::prefetchPageRef: return "Prefetch PageRef";
        case Name::downloadLabelModules: return "Download Label Modules";
    }
    // Only a value outside the enumeration gets here, and it yields an empty name.
    return {};
}

std::shared_ptr<ConsoleTask> ConsoleTask::make(Name name, const Clock& clock) { return make(rawValue(name), clock); }

std::shared_ptr<ConsoleTask> ConsoleTask::make(std::string name, const Clock& clock) {
    return std::make_shared<ConsoleTask>(UUID::random(), std::move(name), clock.now(), clock);
}

ConsoleTask::ConsoleTask(UUID id, std::string name, Date startTime, const Clock& clock)
    : id_(id), name_(std::move(name)), startTime_(startTime), clock_(clock) {}

std::optional<std::string> ConsoleTask::note() const {
    std::lock_guard lock(mutex_);
    return note_;
}

void ConsoleTask::setNote(std::optional<std::string> note) {
    std::lock_guard lock(mutex_);
    note_ = std::move(note);
}

std::optional<std::string> ConsoleTask::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void ConsoleTask::setError(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

std::optional<Date> ConsoleTask::endTime() const {
    std::lock_guard lock(mutex_);
    return endTime_;
}

std::optional<std::vector<std::shared_ptr<ConsoleTask>>> ConsoleTask::childTasks() const {
    std::lock_guard lock(mutex_);
    // Copies the list, so later additions do not show up in the result, but its pointers still
    // refer to the live child tasks.
    return childTasks_;
}

// The child must not be null and must not contain this task, since toJSON() follows every stored
// pointer recursively.
void ConsoleTask::addChildTask(std::shared_ptr<ConsoleTask> child) {
    std::lock_guard lock(mutex_);
    if (!childTasks_) childTasks_.emplace();
    childTasks_->push_back(std::move(child));
}

void ConsoleTask::end() {
    // The clock is read before locking, so time spent waiting for the mutex is not counted in the
    // duration.
    Date now = clock_.now();
    std::lock_guard lock(mutex_);
    endTime_ = now;
}

bool ConsoleTask::isSuccess() const {
    std::lock_guard lock(mutex_);
    return !error_.has_value();
}

std::string ConsoleTask::duration() const {
    // endTime() locks and returns a copy, so the comparison and the formatting work on one
    // consistent value even if end() is called meanwhile.
    auto end = endTime();
    if (!end) return "never ended";
    if (*end > startTime_) {
        char buffer[64];
        // "%.f" prints no decimals: 1.25 seconds gives "1250ms". A positive span of 0.2 ms gives
        // "0ms", while an end equal to or before the start gives the plain "0" below.
        std::snprintf(buffer, sizeof buffer, "%.fms", end->secondsSince(startTime_) * 1000.0);
        return buffer;
    }
    return "0";
}

std::string ConsoleTask::timestamp() const { return VSDKFormatters::time(startTime_); }

JSON ConsoleTask::toJSON() const {
    // These three fields are const, so they are read before the lock is taken.
    JSON json{{"id", id_.uuidString()}, {"name", name_}, {"startTime", startTime_.secondsSinceReferenceDate()}};
    std::optional<std::vector<std::shared_ptr<ConsoleTask>>> children;
    {
        std::lock_guard lock(mutex_);
        // Unset fields are left out instead of being written as null; an empty error text is still
        // written, which keeps the task a failure after decoding.
        if (note_) json["note"] = *note_;
        if (error_) json["error"] = *error_;
        if (endTime_) json["endTime"] = endTime_->secondsSinceReferenceDate();
        // Copies only the pointers, so the lock is held briefly however large the subtree is.
        children = childTasks_;
    }
    // Children are encoded outside this task's lock: a lock is only ever held one task at a time.
    if (children) {
        JSON array = JSON::array();
        for (const auto& child : *children) array.push_back(child->toJSON());
        json["childTasks"] = std::move(array);
    }
    return json;
}

std::shared_ptr<ConsoleTask> ConsoleTask::fromJSON(const JSON& json) {
    auto parsedID = UUID::fromString(json.at("id").get<std::string>());
    if (!parsedID) throw JSON::other_error::create(501, "invalid task id", &json);
    // A missing key and an explicit null both count as no date; any other value that is not a
    // number throws.
    auto readDate = [&json](const char* key) -> std::optional<Date> {
        auto it = json.find(key);
        if (it == json.end() || it->is_null()) return std::nullopt;
        if (!it->is_number()) throw JSON::type_error::create(302, std::string(key) + " is not a number", &json);
        return Date::fromSecondsSinceReferenceDate(it->get<double>());
    };
    auto start = readDate("startTime");
    // The start time is mandatory, so a null value is rejected here just like a missing key.
    if (!start) throw JSON::out_of_range::create(403, "key 'startTime' not found", &json);

    // The clock is not part of the JSON. The system clock matters only if end() is called on the
    // decoded task; the stored times are unaffected by it.
    auto task = std::make_shared<ConsoleTask>(*parsedID, json.at("name").get<std::string>(), *start, Clock::system());
    // The private fields are filled without locking because no other thread can reach the task
    // before it is returned.
    task->note_ = platform::foundation::decodeOptional<std::string>(json, "note");
    task->error_ = platform::foundation::decodeOptional<std::string>(json, "error");
    task->endTime_ = readDate("endTime");
    auto children = json.find("childTasks");
    if (children != json.end() && !children->is_null()) {
        if (!children->is_array()) throw JSON::type_error::create(302, "childTasks is not an array", &json);
        task->childTasks_.emplace();
        // Each child is decoded by the same rules, so one malformed descendant makes the whole
        // call throw and no partial tree is returned.
        for (const JSON& child : *children) task->childTasks_->push_back(fromJSON(child));
    }
    return task;
}

}  // namespace corvessa
