// The attribute key under which an instrumentation event carries a schema message.
#pragma once

namespace skelmira {

inline constexpr const char* QuillomarData = "schemaData";

}  // namespace skelmira
