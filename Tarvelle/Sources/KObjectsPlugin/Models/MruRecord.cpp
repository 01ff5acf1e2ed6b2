/*
 * Turns a recently viewed records answer into MruRecord values and converts those to and from
 * their own JSON form. parseMruJson rejects a wrong top level with an exception but skips single
 * bad elements, so one of them does not cost the rest. Field texts go through mruFieldValue, which
 * always yields some text.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Models/MruRecord.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Extensions/StringHTMLDecoding.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/ContentDecodingError.h"

namespace tarvelle {

namespace {

using platform::foundation::JSON;

// The text of one field member: "displayValue", else "value", HTML-decoded; else "unknown-value".
std::string mruFieldValue(const JSON& fields, const char* key) {
    // A missing member or one that is not an object, such as "Id": null, falls through to the
    // placeholder.
    const auto member = fields.find(key);
    if (member != fields.end() && member->is_object()) {
        std::optional<std::string> text;
        // The type test decides the fallback: {"displayValue": null, "value": "001"} gives "001".
        if (const auto display = member->find(MruRecord::JSON_DISPLAYVALUE);
            display != member->end() && display->is_string()) {
            text = display->get<std::string>();
        } else if (const auto value = member->find(MruRecord::JSON_VALUE); value != member->end() && value->is_string()) {
            text = value->get<std::string>();
        }
        if (text) {
            // When the chosen text cannot be decoded, the result is the placeholder; "value" is
            // not tried after a text "displayValue".
            if (auto decoded = stringFromHTMLEncoded(*text)) return *decoded;
        }
    }
    return localized("unknown-value");
}

}  // namespace

std::string MruRecord::description() const {
    return "MruRecord(id: \"" + id + "\", type: \"" + type + "\", name: " + (name ? "\"" + *name + "\"" : "nil") + ")";
}

void to_json(JSON& json, const MruRecord& record) {
    json = {{"id", record.id}, {"type", record.type}};
    if (record.name) json["name"] = *record.name;
}

void from_json(const JSON& json, MruRecord& record) {
    record.id = json.at("id").get<std::string>();
    record.type = json.at("type").get<std::string>();
    // A missing name and a null one both read as absent, while a name of another kind throws.
    const auto name = json.find("name");
    record.name = name != json.end() && !name->is_null() ? std::optional(name->get<std::string>()) : std::nullopt;
}

std::vector<MruRecord> MruRecord::parseMruJson(const std::string& data, std::size_t maxRecords) {
    const auto json = platform::foundation::parseJSONOrThrow(data);
    const auto records = json.is_object() ? json.find("records") : json.end();
    if (!json.is_object() || records == json.end() || !records->is_array()) {
        AppLogger::log("Could not parse MRU json", LogType::error, kLogType);
        throw ContentDecodingError();
    }
    if (records->size() > maxRecords) {
        AppLogger::log("MRU answer holds " + std::to_string(records->size()) + " records, more than the " +
                           std::to_string(maxRecords) + " asked for: the rest are left out",
                       LogType::error, kLogType);
    }
    std::vector<MruRecord> parsed;
    // The limit counts positions, not kept records: with maxRecords 2 and a bad first element,
    // only the second can be returned.
    for (std::size_t position = 0; position < records->size() && position < maxRecords; ++position) {
        const auto& element = (*records)[position];
        const auto fields = element.is_object() ? element.find(JSON_FIELDS) : element.end();
        const auto apiName = element.is_object() ? element.find(JSON_APINAME) : element.end();
        // The tests run left to right, so the iterators are dereferenced only after they are known
        // to be valid.
        if (!element.is_object() || fields == element.end() || !fields->is_object() || apiName == element.end() ||
            !apiName->is_string()) {
            // Server text goes into the log by its place only: an element may be megabytes long.
            AppLogger::log("Could not parse record fields: record " + std::to_string(position), LogType::error,
                           kLogType);
            continue;
        }
        // The name is HTML-decoded first and percent-decoded second: "A%20&amp;%20B" becomes
        // "A%20&%20B", then "A & B". An id can be the placeholder, so ids in one answer are not
        // guaranteed to be unique.
        parsed.push_back(MruRecord{mruFieldValue(*fields, JSON_ID), apiName->get<std::string>(),
                                   platform::foundation::percentDecode(mruFieldValue(*fields, JSON_NAME))});
    }
    return parsed;
}

}  // namespace tarvelle

std::size_t std::hash<tarvelle::MruRecord>::operator()(const tarvelle::MruRecord& record) const noexcept {
    std::size_t seed = std::hash<std::string>{}(record.id);
    seed ^= std::hash<std::string>{}(record.type) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    // Presence is mixed in as 1 or 0 beside the text, since equality tells an absent name from a
    // present one.
    seed ^= std::hash<std::string>{}(record.name.value_or("")) + (record.name ? 1 : 0) + (seed << 6) + (seed >> 2);
    return seed;
}
