/*
 * Builds, prints and codes a single console log record. A record made at run time gets a random id
 * and the clock's date, then delegates to the memberwise constructor that decoding also uses.
 * Encoding writes enumerations as raw values and the date as a number, and decoding reverses each
 * step, throwing instead of substituting a default.
 */
#include "Corvessa/Console/ConsoleLog.h"

#include "Corvessa/Common/VSDKFormatters.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

using platform::foundation::Clock;
using platform::foundation::Date;
using platform::foundation::JSON;
using platform::foundation::UUID;

namespace {

// Throws the JSON library's own exception type, so a caller catches bad values and the errors
// raised by at() and get() in the same handler.
[[noreturn]] void failDecoding(const JSON& json, const std::string& what) {
    throw JSON::other_error::create(501, what, &json);
}

}  // namespace

ConsoleLog::ConsoleLog(UUID id, std::string message, LogLevel level, Date date, Logger::Subsystem subsystem,
                       Logger::Category category)
    : id(id), message(std::move(message)), level(level), date(date), subsystem(subsystem), category(category) {}

ConsoleLog::ConsoleLog(std::string message, LogLevel level, Logger::Subsystem subsystem, Logger::Category category,
                       const Clock& clock)
    : ConsoleLog(UUID::random(), std::move(message), level, clock.now(), subsystem, category) {}

std::string ConsoleLog::timestamp() const { return VSDKFormatters::dateTime(date); }

std::string ConsoleLog::description() const {
    std::string text = timestamp() + " \u26A1\uFE0F" + symbol(level) + "[";
    // The brackets are written even when the subsystem is unspecified, whereas the category's
    // parentheses vanish completely. With both unspecified and the message "ready", the text after
    // the symbol is "[] ready".
    if (subsystem != Logger::Subsystem::unspecified) text += rawValue(subsystem);
    text += "]";
    if (category != Logger::Category::unspecified) text += "(" + rawValue(category) + ")";
    return text + " " + message;
}

JSON ConsoleLog::toJSON() const {
    return JSON{{"id", id.uuidString()},
                {"message", message},
                {"level", rawValue(level)},
                {"date", date.secondsSinceReferenceDate()},
                {"subsystem", rawValue(subsystem)},
                {"category", rawValue(category)}};
}

ConsoleLog ConsoleLog::fromJSON(const JSON& json) {
    // at() throws on a missing key and get() on a wrong kind, so the check that follows only has
    // to deal with text that is not a UUID.
    auto parsedID = UUID::fromString(json.at("id").get<std::string>());
    if (!parsedID) failDecoding(json, "invalid log id");
    auto level = logLevelFromRawValue(json.at("level").get<std::string>());
    auto subsystem = subsystemFromRawValue(json.at("subsystem").get<std::string>());
    auto category = categoryFromRawValue(json.at("category").get<std::string>());
    if (!level || !subsystem || !category) failDecoding(json, "unknown log enumeration value");
    const JSON& date = json.at("date");
    // Whole and fractional numbers both pass; a date written as text is refused.
    if (!date.is_number()) failDecoding(json, "log date is not a number");
    return ConsoleLog(*parsedID, json.at("message").get<std::string>(), *level,
                      Date::fromSecondsSinceReferenceDate(date.get<double>()), *subsystem, *category);
}

}  // namespace corvessa
