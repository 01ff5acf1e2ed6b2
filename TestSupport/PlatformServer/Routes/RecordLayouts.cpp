/*
 * Answers GET requests for a type's record layout with JSON built from the type name in the path.
 * The handler passes the decoded name to generatedRecordLayout, which gets the picklist from
 * generatedPicklistOf and puts four fields into a single "Details" section. A type without a
 * picklist of its own is answered too, with the Rating one, so this route has no "not found"
 * answer.
 */
#include "TestSupport/PlatformServer/Routes/RecordLayouts.h"

#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <map>
#include <regex>

namespace testsupport {

namespace {

using platform::foundation::JSON;

JSON field(const std::string& apiName, const std::string& label, const std::string& type, bool editable) {
    return JSON{{"apiName", apiName}, {"label", label}, {"type", type}, {"editable", editable}};
}

}  // namespace

const GeneratedPicklist& generatedPicklistOf(const std::string& type) {
    // Never destroyed, as every static the server's threads read: a connection may still be answered while
    // the process exits.
    static const auto& byType = *new std::map<std::string, GeneratedPicklist>{
        {"Contact", {"LeadSource", "Lead Source", {"Web", "Phone Inquiry", "Partner Referral", "Trade Show"}}},
        {"Opportunity",
         {"StageName", "Stage", {"Prospecting", "Qualification", "Needs Analysis", "Negotiation", "Closed Won"}}},
    };
    static const auto& rating = *new GeneratedPicklist{"Rating", "Rating", {"Hot", "Warm", "Cold"}};
    const auto found = byType.find(type);
    // Both branches refer to objects that are never destroyed, so callers may keep the reference.
    return found == byType.end() ? rating : found->second;
}

JSON generatedRecordLayout(const std::string& type) {
    const auto& picklist = generatedPicklistOf(type);
    auto choice = field(picklist.field, picklist.label, "picklist", true);
    choice["picklistValues"] = JSON::array();
    // Label and value are the same text: "Web" becomes {"label": "Web", "value": "Web"}.
    for (const auto& value : picklist.values) choice["picklistValues"].push_back({{"label", value}, {"value", value}});
    JSON fields = JSON::array({field("Name", type + " Name", "string", true), field("Phone", "Phone", "phone", true),
                               std::move(choice), field("Subtitle", "Description", "string", false)});
    return JSON{{"apiName", type},
                {"label", type},
                {"sections", JSON::array({JSON{{"heading", "Details"}, {"fields", std::move(fields)}}})}};
}

void addRecordLayoutRoutes(RouteTable& table, const FixtureContext&) {
    // \w+ takes only letters, digits and underscores, so a type name with a percent escape does
    // not match.
    table.add("GET", std::regex(R"(/services/data/v58\.0/ui-api/layout/(\w+))"), [](const RecordedRequest& request) {
        return ServerResponse::json(platform::foundation::toJSONString(generatedRecordLayout(request.decodedMatch(1))));
    });
}

}  // namespace testsupport
