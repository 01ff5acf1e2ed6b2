// An instrumented session that keeps what it records in memory: every activity with its parent, its
// schema messages (as schema data JSON), its errors and its stop, and every event. The runtime's stand-in
// for the outside framework; tests read the records to check what was recorded and in which order.
//
// Each root activity (started without a context, or by the session itself) starts a new trace; a child activity belongs to its parent's trace. An activity's
// header fields are "X-Trace-Id" and "X-Activity-Id".
//
// Thread safety: every member may be called from any thread.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Foundation/JSON.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT InMemoryInstrumentedSession
    : public InstrumentedSession,
      public std::enable_shared_from_this<InMemoryInstrumentedSession> {
public:
    // What happened to an activity, in order: "message", "error" and "stop" steps.
    struct Step {
        std::string kind;
        platform::foundation::JSON detail;  // schema data of a message, description of an error
    };
    struct ActivityRecord {
        std::string ownerType;
        std::string name;
        std::shared_ptr<const InstrumentationContext> parent;
        InstrumentationContext context;
        std::vector<Step> steps;
        bool stopped = false;
        // Set by Activity::setStartTime (milliseconds since 1970).
        std::optional<double> startTime = std::nullopt;
    };
    struct EventRecord {
        std::string ownerType;
        std::shared_ptr<const InstrumentationContext> parent;
        platform::foundation::JSON schemaData;
    };

    static std::shared_ptr<InMemoryInstrumentedSession> make();

    InMemoryInstrumentedSession(const InMemoryInstrumentedSession&) = delete;
    InMemoryInstrumentedSession& operator=(const InMemoryInstrumentedSession&) = delete;

    std::shared_ptr<Instrumentation> instrumentation(const std::string& ownerType) override;
    std::shared_ptr<Collector> collector() override;
    // Recorded like any activity, with the owner type kRootOwnerType and no parent.
    std::shared_ptr<Activity> startRootActivity(const std::string& name) override;

    static constexpr const char* kRootOwnerType = "InstrumentedSession";

    // Snapshots, in the order the activities were started and the events recorded.
    std::vector<ActivityRecord> activities() const;
    std::vector<EventRecord> events() const;
    // The records script reported through the collector, in order.
    std::vector<platform::foundation::JSON> collectedRecords() const;

private:
    InMemoryInstrumentedSession() = default;
    class RecordingInstrumentation;
    class RecordingActivity;
    class RecordingCollector;

    std::size_t addActivity(ActivityRecord record);
    // Applies `change` to the activity unless it has stopped.
    void update(std::size_t index, const std::function<void(ActivityRecord&)>& change);
    void addEvent(EventRecord record);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Instrumentation>> instrumentations_;
    std::vector<ActivityRecord> activities_;
    std::vector<EventRecord> events_;
    std::vector<platform::foundation::JSON> collected_;
    std::shared_ptr<Collector> collector_;
};

}  // namespace outside::observability
