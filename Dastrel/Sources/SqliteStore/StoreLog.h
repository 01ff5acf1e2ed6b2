// The record store's log: named point events and intervals under the subsystem "com.quorvane.Dastrel"
// and the category "SQLiteStore".
//
// Entries go to a sink that the host or a test installs; with no sink, nothing is recorded. Callers
// pass SQL text, parameters and error texts only as private values, which reach the sink as "<private>".
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Dastrel/Export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dastrel {

class DASTREL_EXPORT StoreLog {
public:
    static constexpr const char* kSubsystem = "com.quorvane.Dastrel";
    static constexpr const char* kCategory = "SQLiteStore";
    static constexpr const char* kPrivate = "<private>";

    struct Entry {
        enum class Kind { event, intervalBegin, intervalEnd };
        Kind kind;
        std::string name;
        std::uint64_t signpostID;
        std::string message;
    };
    using Sink = std::function<void(const Entry&)>;

    // Installs the sink (an empty function removes it).
    static void setSink(Sink sink);
    static bool enabled();

    static std::uint64_t makeSignpostID();
    static void event(std::string_view name);
    static void beginInterval(std::string_view name, std::uint64_t signpostID, std::string message);
    static void endInterval(std::string_view name, std::uint64_t signpostID, std::string message = {});
};

}  // namespace dastrel
