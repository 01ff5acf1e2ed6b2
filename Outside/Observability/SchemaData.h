// How a schema message travels inside an instrumentation event's JSON attributes (under "schemaData"):
// as a JSON object holding the message's full type name under "@type" and its fields in the protocol
// buffers JSON mapping (lower camel-case names, every field written, also when empty, zero or false).
//
// Thread safety: free functions; safe from any thread.
#pragma once

#include "Outside/Observability/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <memory>

namespace google::protobuf {
class Message;
}

namespace outside::observability {

// The attribute value that carries `message`.
OUTSIDE_OBSERVABILITY_EXPORT platform::foundation::JSON schemaDataJSON(const google::protobuf::Message& message);

// The message an attribute value carries; null when the value is not an object, names no known message
// type, or its fields do not fit that type.
OUTSIDE_OBSERVABILITY_EXPORT std::unique_ptr<google::protobuf::Message> messageFromSchemaData(
    const platform::foundation::JSON& value);

}  // namespace outside::observability
