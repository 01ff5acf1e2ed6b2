// The recorder of one owner type (a downloader, a plugin, ...): starts activities and records events.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/Activity.h"
#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentationOptions.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT Instrumentation {
public:
    virtual ~Instrumentation() = default;

    // Starts the activity `name` under the options' context (a root activity without one).
    virtual std::shared_ptr<Activity> startActivity(const std::string& name, const InstrumentationOptions& options) = 0;
    // Records a one-off event carrying `message`.
    virtual void recordEvent(const google::protobuf::Message& message, const InstrumentationOptions& options) = 0;

    // Records an error as a Qv_Instrumentation_Error event whose message is `message`.
    virtual void recordError(const std::string& message, const InstrumentationOptions& options);
    // Records `error` as a Qv_Instrumentation_Error event whose message is its description.
    virtual void recordError(const platform::foundation::Error& error, const InstrumentationOptions& options);
};

}  // namespace outside::observability
