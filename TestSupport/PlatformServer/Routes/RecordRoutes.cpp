/*
 * Answers GET and PATCH for a single record by its id, both over the table that context.records
 * points to, so a GET sees the edits of earlier PATCHes. GET can narrow the answer to the fields
 * its query names; PATCH checks the shape of the body and leaves the edit itself to
 * RecordTable::update. An id without a record gives a 404 and an unusable body a 400, each as a
 * JSON array with one error object.
 */
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <regex>
#include <set>
#include <sstream>

namespace testsupport {

namespace {

using platform::foundation::JSON;

ServerResponse recordNotFound() {
    return ServerResponse::json(R"([{"errorCode":"NOT_FOUND","message":"The requested resource does not exist"}])",
                                404);
}

// A field named in the "fields" parameter, with or without the object's name in front ("Account.Name").
std::string fieldName(const std::string& named, const JSON& record) {
    const auto apiName = record.value("apiName", std::string());
    const auto prefix = apiName + ".";
    // The prefix includes the dot: in an Account record "Account.Name" gives "Name", while
    // "AccountNumber" stays whole. Without an apiName the prefix would be a bare ".", hence the
    // check for empty.
    if (!apiName.empty() && named.compare(0, prefix.size(), prefix) == 0) return named.substr(prefix.size());
    return named;
}

// `record` with only the fields listed in `fields` (comma-separated) that it has.
JSON withFields(JSON record, const std::string& fields) {
    std::set<std::string> kept;
    std::stringstream list(fields);
    for (std::string named; std::getline(list, named, ',');) kept.insert(fieldName(named, record));
    JSON selected = JSON::object();
    for (const auto& [name, value] : record["fields"].items()) {
        // A listed name the record lacks is skipped without an error, and an empty list leaves
        // "fields" an empty object.
        if (kept.count(name)) selected[name] = value;
    }
    record["fields"] = std::move(selected);
    return record;
}

ServerResponse getRecord(const RecordTable& records, const RecordedRequest& request) {
    auto record = records.get(request.decodedMatch(1));
    if (!record) return recordNotFound();
    // The table returns the record by value, so cutting fields here does not touch what it stores.
    if (const auto fields = request.queryValue("fields")) *record = withFields(std::move(*record), *fields);
    return platformJSON(platform::foundation::toJSONString(*record));
}

ServerResponse patchRecord(RecordTable& records, const RecordedRequest& request) {
    const auto body = platform::foundation::parseJSON(request.body);
    // The order matters: contains must be true before the const lookup, which may not be used on a
    // missing key. A bad body is answered with 400 before the id is looked up.
    if (!body || !body->is_object() || !body->contains("fields") || !(*body)["fields"].is_object()) {
        return ServerResponse::json(R"([{"errorCode":"JSON_PARSER_ERROR","message":"The body has no fields object."}])",
                                    400);
    }
    std::optional<JSON> record;
    try {
        record = records.update(request.decodedMatch(1), (*body)["fields"], request.header("Idempotency-Key"));
    } catch (const RecordTable::UnreadableEdit&) {
        return ServerResponse::json(
            R"([{"errorCode":"JSON_PARSER_ERROR","message":"The field values are nested too deeply."}])", 400);
    }
    if (!record) return recordNotFound();
    return platformJSON(platform::foundation::toJSONString(*record));
}

}  // namespace

void addRecordRoutes(RouteTable& table, const FixtureContext& context) {
    const std::regex path(R"(/services/data/v58\.0/ui-api/records/([^/]+))");
    // Each lambda captures the records pointer rather than the context, so it does not depend on
    // the context reference after this call.
    table.add("GET", path,
              [records = context.records](const RecordedRequest& request) { return getRecord(*records, request); });
    table.add("PATCH", path,
              [records = context.records](const RecordedRequest& request) { return patchRecord(*records, request); });
}

}  // namespace testsupport
