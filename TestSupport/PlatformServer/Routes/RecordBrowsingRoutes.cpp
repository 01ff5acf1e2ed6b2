/*
 * Serves an object list and a list of recent records from JSON templates, with a switchable
 * failure mode. Both handlers share one ModeSwitch and consult it before loading a template, so
 * serverError overrides the normal answer of either. The record list can also be shortened by the
 * request's pageSize.
 */
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/Routes/ModeSwitch.h"

#include <regex>
#include <set>
#include <string>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// normal; serverError: both routes answer 500 with the platform's error list.
const std::set<std::string> kRecordBrowsingModes{"normal", "serverError"};

ServerResponse serverError() {
    return ServerResponse::json(R"([{"errorCode":"UNKNOWN_EXCEPTION","message":"An unexpected error occurred."}])",
                                500);
}

// The "pageSize" query item as a count, or nothing when it is absent or no plain number.
std::optional<std::size_t> pageSize(const RecordedRequest& request) {
    const auto text = request.queryValue("pageSize");
    // The digit check refuses signs and spaces, which stoul would accept, and the length limit
    // keeps the number far from overflow. "25" gives 25, while "-1" and "10000" give nothing,
    // which the caller treats like an absent item.
    if (!text || text->empty() || text->size() > 4 ||
        text->find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(*text));
}

}  // namespace

void addRecordBrowsingRoutes(RouteTable& table, const FixtureContext& context) {
    const auto folder = context.folder / "RecordBrowsing";
    auto mode = ModeSwitch::add(table, "recordbrowsing", "record browsing", kRecordBrowsingModes);

    table.addExact("GET", "/services/data/v58.0/kobjects", [folder, mode](const RecordedRequest&) {
        if (mode->get() == "serverError") return serverError();
        return ServerResponse::json(loadJSONTemplate(folder / "kobjects.json", {}));
    });
    table.add("GET", std::regex(R"(/services/data/v58\.0/ui-api/mru-list-records/([^/]+))"),
              [folder, mode](const RecordedRequest& request) {
                  if (mode->get() == "serverError") return serverError();
                  // The filled template must be valid JSON with a "records" array, since the parse
                  // result is dereferenced directly and at throws when the member is absent.
                  auto answer = *platform::foundation::parseJSON(
                      loadJSONTemplate(folder / "mruRecords.json", {{"object", request.decodedMatch(1)}}));
                  auto& records = answer.at("records");
                  // Can only shorten the list: of five records, a pageSize of 2 keeps the first
                  // two, 0 keeps none, and 9 or no usable value keeps all five.
                  if (const auto size = pageSize(request); size && *size < records.size()) {
                      records.erase(records.begin() + static_cast<std::ptrdiff_t>(*size), records.end());
                  }
                  return ServerResponse::json(answer.dump());
              });
}

}  // namespace testsupport
