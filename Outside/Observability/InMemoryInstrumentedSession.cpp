/*
 * Keeps activities, events and script records in vectors of one session, guarded by one mutex. The
 * session owns the instrumentations and the collector it hands out, so they point back to it
 * weakly; strong pointers would form a cycle and keep it alive. Starting an activity appends a
 * record and gives the activity its index, and later calls change that record through update until
 * it is stopped. Once the session is gone, these objects can still be called but record nothing.
 */
#include "Outside/Observability/InMemoryInstrumentedSession.h"

#include "Outside/Observability/SchemaData.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UUID.h"

#include <google/protobuf/message.h>

#include <functional>
#include <utility>

namespace outside::observability {

using platform::foundation::JSON;

// Writes to one ActivityRecord by passing small functions to the session's update, which does the
// locking and the check for a stop. It keeps its own context and name, so header fields and the
// identifying text work without the session. The context must not be null; startActivity makes one
// each time.
class InMemoryInstrumentedSession::RecordingActivity : public Activity {
public:
    RecordingActivity(std::weak_ptr<InMemoryInstrumentedSession> session, std::size_t index,
                      std::shared_ptr<const InstrumentationContext> context, std::string name)
        : session_(std::move(session)), index_(index), context_(std::move(context)), name_(std::move(name)) {}

    std::shared_ptr<const InstrumentationContext> context() const override { return context_; }

    std::map<std::string, std::string> headerFields() const override {
        return {{"X-Trace-Id", context_->traceId}, {"X-Activity-Id", context_->parentActivityId.value_or("")}};
    }

    // The message is turned into JSON before the session's lock is taken.
    void attach(const google::protobuf::Message& message) override { addStep({"message", schemaDataJSON(message)}); }

    void recordError(const platform::foundation::Error& error) override { addStep({"error", error.description()}); }

    void stop() override { finish(std::nullopt); }

    void stop(const google::protobuf::Message& message) override { finish(schemaDataJSON(message)); }

    std::string identifyingText() const override {
        return "Activity \"" + name_ + "\" " + context_->parentActivityId.value_or("") + " of trace " +
               context_->traceId;
    }

    void setStartTime(double milliseconds) override {
        if (auto session = session_.lock()) {
            session->update(index_, [milliseconds](ActivityRecord& record) { record.startTime = milliseconds; });
        }
    }

private:
    void addStep(Step step) {
        if (auto session = session_.lock()) {
            // The step is moved only when update runs the function; for a stopped activity it is
            // dropped.
            session->update(index_, [&step](ActivityRecord& record) { record.steps.push_back(std::move(step)); });
        }
    }

    // Adds the final message, the stop step and the stopped flag in one update, so no other
    // thread's step can land between them. An activity with one error that is stopped with a
    // message ends up with the steps error, message, stop. A second stop changes nothing.
    void finish(std::optional<JSON> message) {
        if (auto session = session_.lock()) {
            session->update(index_, [&message](ActivityRecord& record) {
                if (message) record.steps.push_back({"message", std::move(*message)});
                record.steps.push_back({"stop", nullptr});
                record.stopped = true;
            });
        }
    }

    std::weak_ptr<InMemoryInstrumentedSession> session_;
    // Stays valid because records are only appended; a pointer would not, since the vector moves
    // its elements as it grows.
    std::size_t index_;
    std::shared_ptr<const InstrumentationContext> context_;
    std::string name_;
};

class InMemoryInstrumentedSession::RecordingInstrumentation : public Instrumentation {
public:
    RecordingInstrumentation(std::weak_ptr<InMemoryInstrumentedSession> session, std::string ownerType)
        : session_(std::move(session)), ownerType_(std::move(ownerType)) {}

    std::shared_ptr<Activity> startActivity(const std::string& name, const InstrumentationOptions& options) override {
        auto context = std::make_shared<InstrumentationContext>();
        // A child takes over its parent's trace id, while an activity without a context gets a new
        // random one.
        context->traceId =
            options.context ? options.context->traceId : platform::foundation::UUID::random().uuidString();
        // The new activity's own id, stored as the parent id because this context is handed on to
        // its children.
        context->parentActivityId = platform::foundation::UUID::random().uuidString();
        ActivityRecord record{ownerType_, name, options.context, *context, {}, false};
        auto session = session_.lock();
        // Without a session the index 0 is never used, as the activity gets the same expired
        // pointer.
        std::size_t index = session ? session->addActivity(std::move(record)) : 0;
        return std::make_shared<RecordingActivity>(session_, index, std::move(context), name);
    }

    void recordEvent(const google::protobuf::Message& message, const InstrumentationOptions& options) override {
        if (auto session = session_.lock()) session->addEvent({ownerType_, options.context, schemaDataJSON(message)});
    }

private:
    std::weak_ptr<InMemoryInstrumentedSession> session_;
    std::string ownerType_;
};

// Keeps each record in the session, which it holds weakly.
class InMemoryInstrumentedSession::RecordingCollector : public Collector {
public:
    explicit RecordingCollector(std::weak_ptr<InMemoryInstrumentedSession> session) : session_(std::move(session)) {}
    void collect(const platform::foundation::JSON& record) override {
        if (auto session = session_.lock()) {
            // The mutex is not recursive, so this must not call session members that lock it
            // themselves.
            std::lock_guard lock(session->mutex_);
            session->collected_.push_back(record);
        }
    }

private:
    std::weak_ptr<InMemoryInstrumentedSession> session_;
};

std::shared_ptr<InMemoryInstrumentedSession> InMemoryInstrumentedSession::make() {
    // The constructor is private, which std::make_shared can't reach. The session must be owned by
    // a shared_ptr for weak_from_this to give a usable pointer.
    return std::shared_ptr<InMemoryInstrumentedSession>(new InMemoryInstrumentedSession());
}

std::shared_ptr<Instrumentation> InMemoryInstrumentedSession::instrumentation(const std::string& ownerType) {
    std::lock_guard lock(mutex_);
    // Indexing creates an empty slot for a new owner type; later calls with that type get the same
    // object back.
    auto& slot = instrumentations_[ownerType];
    if (!slot) slot = std::make_shared<RecordingInstrumentation>(weak_from_this(), ownerType);
    return slot;
}

std::vector<InMemoryInstrumentedSession::ActivityRecord> InMemoryInstrumentedSession::activities() const {
    std::lock_guard lock(mutex_);
    return activities_;
}

std::vector<InMemoryInstrumentedSession::EventRecord> InMemoryInstrumentedSession::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::shared_ptr<Collector> InMemoryInstrumentedSession::collector() {
    std::lock_guard lock(mutex_);
    if (!collector_) collector_ = std::make_shared<RecordingCollector>(weak_from_this());
    return collector_;
}

std::shared_ptr<Activity> InMemoryInstrumentedSession::startRootActivity(const std::string& name) {
    // The lock taken in instrumentation is released before startActivity runs, which needs it
    // again to add the record.
    return instrumentation(kRootOwnerType)->startActivity(name, InstrumentationOptions{});
}

std::vector<platform::foundation::JSON> InMemoryInstrumentedSession::collectedRecords() const {
    std::lock_guard lock(mutex_);
    return collected_;
}

std::size_t InMemoryInstrumentedSession::addActivity(ActivityRecord record) {
    std::lock_guard lock(mutex_);
    activities_.push_back(std::move(record));
    // Read under the same lock as the append, so a start on another thread can't shift the index.
    return activities_.size() - 1;
}

void InMemoryInstrumentedSession::update(std::size_t index, const std::function<void(ActivityRecord&)>& change) {
    std::lock_guard lock(mutex_);
    // The function runs with the lock held, so it must not call back into the session. An index
    // out of range is ignored.
    if (index < activities_.size() && !activities_[index].stopped) change(activities_[index]);
}

void InMemoryInstrumentedSession::addEvent(EventRecord record) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(record));
}

}  // namespace outside::observability
