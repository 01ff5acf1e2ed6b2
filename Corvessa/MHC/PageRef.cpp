/*
 * Converts page references to and from JSON. Single references go through the JSON value type,
 * while a list is written straight to text by a streaming writer. Both ways must give the same
 * text, so the writer follows the key order of the JSON value and leaves input it would treat
 * differently to the value's own dump.
 */
#include "Corvessa/MHC/PageRef.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UTF8.h"

namespace corvessa {

using platform::foundation::JSON;

void to_json(JSON& json, const PageRef& pageRef) {
    json = JSON::object();
    json["type"] = pageRef.type;
    json["attributes"] = pageRef.attributes;
    json["state"] = pageRef.state;
}

// The fields are assigned one after another, so when "state" is missing or of the wrong kind, the
// type and attributes have already been overwritten when the exception leaves.
void from_json(const JSON& json, PageRef& pageRef) {
    pageRef.type = json.at("type").get<std::string>();
    pageRef.attributes = json.at("attributes").get<std::map<std::string, std::string>>();
    pageRef.state = json.at("state").get<std::map<std::string, std::string>>();
}

namespace {

// A std::map iterates in key order, so the members come out sorted without further work.
void writeTexts(platform::foundation::JSONTextWriter& writer, const std::map<std::string, std::string>& texts) {
    writer.beginObject();
    for (const auto& [key, value] : texts) {
        writer.key(key);
        writer.stringValue(value);
    }
    writer.endObject();
}

bool allUTF8(const std::map<std::string, std::string>& texts) {
    for (const auto& [key, value] : texts)
        if (!platform::foundation::isValidUTF8(key) || !platform::foundation::isValidUTF8(value)) return false;
    return true;
}

}  // namespace

// One reference of type "a" with empty maps gives [{"attributes":{},"state":{},"type":"a"}]; an
// empty list gives [].
std::string pageRefsJSONText(const std::vector<PageRef>& pageRefs) {
    platform::foundation::JSONTextWriter writer;
    writer.beginArray();
    for (const auto& pageRef : pageRefs) {
        // The writer replaces bytes that are not UTF-8; the strict dump throws on them, as callers expect.
        if (!platform::foundation::isValidUTF8(pageRef.type) || !allUTF8(pageRef.attributes) ||
            !allUTF8(pageRef.state)) {
            // Drops what the writer holds so far and starts again from the whole list.
            return JSON(pageRefs).dump();
        }
        // Keys in sorted order, as the JSON value keeps them.
        writer.beginObject();
        writer.key("attributes");
        writeTexts(writer, pageRef.attributes);
        writer.key("state");
        writeTexts(writer, pageRef.state);
        writer.key("type");
        writer.stringValue(pageRef.type);
        writer.endObject();
    }
    writer.endArray();
    return writer.take();
}

}  // namespace corvessa
