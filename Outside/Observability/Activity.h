// One recorded unit of work: it carries schema messages and errors, supplies the tracing header fields
// of its request, and is stopped once.
//
// Callers record an activity's error, if any, before they stop it, and stop it exactly once; calls after
// the stop are ignored. Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/Foundation/Error.h"

#include <map>
#include <memory>
#include <string>

namespace google::protobuf {
class Message;
}

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT Activity {
public:
    virtual ~Activity() = default;

    // The context that names this activity, for work started under it.
    virtual std::shared_ptr<const InstrumentationContext> context() const = 0;
    // Header fields (name to value) that relate a request sent for this activity to it.
    virtual std::map<std::string, std::string> headerFields() const = 0;
    // Attaches a schema message.
    virtual void attach(const google::protobuf::Message& message) = 0;
    virtual void recordError(const platform::foundation::Error& error) = 0;
    virtual void stop() = 0;
    // Stops with a final schema message.
    virtual void stop(const google::protobuf::Message& message) = 0;

    // A text that names this activity in log lines ("Activity <activity id> of trace <trace id>" unless
    // an implementation knows better).
    virtual std::string identifyingText() const;
    // Replaces the start time (milliseconds since 1970). By default the start time is not kept.
    virtual void setStartTime(double milliseconds);
};

}  // namespace outside::observability
