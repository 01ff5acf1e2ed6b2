// One telemetry event as producers fill it and instrumentation sinks read it.
//
// Maps of values of any kind (`attributes`, `marks`, `Page::attributes`, `Locator::locatorContext`) are
// JSON objects. The attribute "schemaData" carries a schema message for the host's sink; "error" carries
// the error of an `error` event. Times are integer milliseconds since 1970.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tessaline/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tessaline {

struct TESSALINE_EXPORT InstrumentationEvent {
    // The kind of event; decides how a sink sends it.
    enum class SchemaType { interaction, pageView, perf, error };
    // Who or what caused the event.
    enum class EventType { user, system, error, crud };

    // Start and end of the timed work, in milliseconds since 1970.
    struct PerfTime {
        PerfTime(std::optional<std::int64_t> startTime, std::optional<std::int64_t> endTime)
            : startTime(startTime), endTime(endTime) {}

        // endTime - startTime when both are present, else 0. A difference beyond the 64-bit range is
        // clamped to its limit.
        std::int64_t duration() const;

        std::optional<std::int64_t> startTime;
        std::optional<std::int64_t> endTime;
    };

    // The screen the event belongs to.
    struct Page {
        Page(std::optional<std::string> entity, std::optional<std::string> entityType, std::string context,
             std::optional<platform::foundation::JSON> attributes)
            : entity(std::move(entity)),
              entityType(std::move(entityType)),
              context(std::move(context)),
              attributes(std::move(attributes)) {}

        std::optional<std::string> entity;
        std::optional<std::string> entityType;
        std::string context;
        std::optional<platform::foundation::JSON> attributes;
    };

    // The element on the screen the event belongs to.
    struct Locator {
        Locator(std::optional<std::string> locatorTarget, std::optional<std::string> locatorScope,
                std::optional<platform::foundation::JSON> locatorContext)
            : locatorTarget(std::move(locatorTarget)),
              locatorScope(std::move(locatorScope)),
              locatorContext(std::move(locatorContext)) {}

        std::optional<std::string> locatorTarget;
        std::optional<std::string> locatorScope;
        std::optional<platform::foundation::JSON> locatorContext;
    };

    InstrumentationEvent(std::string name, std::optional<platform::foundation::JSON> attributes, SchemaType schemaType,
                         std::optional<EventType> eventType, std::optional<PerfTime> perfTime, std::optional<Page> page,
                         std::optional<Locator> locator, std::optional<platform::foundation::JSON> marks)
        : name(std::move(name)),
          attributes(std::move(attributes)),
          marks(std::move(marks)),
          schemaType(schemaType),
          eventType(eventType),
          perfTime(std::move(perfTime)),
          page(std::move(page)),
          locator(std::move(locator)) {}

    // The event's name; for startTransaction, the transaction's name.
    std::string name;
    std::optional<platform::foundation::JSON> attributes;
    std::optional<platform::foundation::JSON> marks;
    SchemaType schemaType;
    std::optional<EventType> eventType;
    std::optional<PerfTime> perfTime;
    std::optional<Page> page;
    std::optional<Locator> locator;
};

}  // namespace tessaline
