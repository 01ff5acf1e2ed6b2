// The platform server's fixture routes, one function per feature. Internal to the platform server.
//
// To serve a new platform feature, add its function here, write it in a file of its own under Routes/
// with its fixtures in a folder of its own under Fixtures/, and call it from addFixtureRoutes.
//
// Fixture templates are JSON files in which the text "{{object}}" (the object API name a request asked
// for) and "{{baseURL}}" (https://<the Host the request used>/) are replaced inside string values.
#pragma once

#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/Routes/OAuthTokens.h"
#include "TestSupport/PlatformServer/Routes/RecordTable.h"
#include "TestSupport/PlatformServer/Routes/RouteTable.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

struct FixtureContext {
    std::filesystem::path folder;
    std::function<void(const RecordedRequest&)> recordUpload;
    std::function<void(const RecordedRequest&)> recordImageRequest;
    std::shared_ptr<RecordTable> records;
    std::shared_ptr<OAuthTokens> tokens = std::make_shared<OAuthTokens>();
};

// Every route below, in this order.
void addFixtureRoutes(RouteTable& table, const FixtureContext& context);

// Layout sources: GET /services/data/v56.0/query for static resources (other queries go on to the
// quick-action routes) and .../kobjects/StaticResource/<id>/body; the content delivery channels under
// /services/data/v58.0/connect/cms; PUT /test/layouts/mode/<mode> switches a failure mode.
void addLayoutRoutes(RouteTable& table, const FixtureContext& context);
// Object metadata: GET /services/data/v50.0/kobjects, .../v50.0/theme, .../v50.0/search/layout?q=,
// .../v53.0/compactLayouts?q=, the list-view query (v50.0/query) and the name-field query (v53.0/query);
// PUT /test/metadata/mode/<mode> switches a failure mode. Registered before the quick-action query route.
void addMetadataRoutes(RouteTable& table, const FixtureContext& context);
// GET /services/data/<version>/kobjects/<object>/quickActions and GET /services/data/<version>/query.
void addQuickActionRoutes(RouteTable& table, const FixtureContext& context);
// GET /services/data/v48.0|v47.0/connect/gates and .../connect/communities/<id>/gates.
void addGateRoutes(RouteTable& table, const FixtureContext& context);
// GET /icons/<file>.
void addIconRoutes(RouteTable& table, const FixtureContext& context);
// GET /images/<file> and GET /images/status/<nnn> (the photo with that status), each recorded as an image
// request.
void addImageRoutes(RouteTable& table, const FixtureContext& context);
// Any method on /observability/upload (recorded as an upload); /observability/redirect (302 to it).
void addObservabilityRoutes(RouteTable& table, const FixtureContext& context);
// Any method on /test/echo; GET /test/status/<nnn>.
void addDiagnosticRoutes(RouteTable& table, const FixtureContext& context);
// The web runtime: manifest, resources, module mapping, modules, bundles, binary resources, redirects
// (see the list at the top of WebRuntimeRoutes.cpp).
void addWebRuntimeRoutes(RouteTable& table, const FixtureContext& context);
// OAuth: POST /services/oauth2/token (password grant for the test user of TestUser.h, refresh grant) and
// GET /id/<org id>/<user id> (the test user's identity, for a valid access token).
void addOAuthRoutes(RouteTable& table, const FixtureContext& context);
// Records: GET /services/data/v58.0/ui-api/records/<id> answers the record of the context's table (only
// the fields of a "fields" parameter, "A,B" or "Object.A,Object.B", when there is one); PATCH on the
// same path sets the values of the body's "fields" object, moves the record's "systemModstamp" (see
// RecordTable.h) and answers the changed record; a PATCH whose
// "Idempotency-Key" header names an edit already taken changes nothing and answers the record. An
// unknown id answers 404, a PATCH without a "fields" object 400, and so does one whose values would nest
// too deep for an answer that carries the record (see RecordTable.h).
void addRecordRoutes(RouteTable& table, const FixtureContext& context);
// Priming records over a generated record set (empty until PUT /test/priming/records with
// {"types": {"<type>": <count>}, "pageSize": <n>}): GET /services/data/v56.0/connect/packlet/priming-records
// and its fallback .../v55.0/ui-api/priming-records, paged by "relayToken"; GET
// /services/data/v58.0/ui-api/records/batch/<id>,<id> answers {"results": [{"statusCode", "result"}]}
// with the fields "Name", "Subtitle", "Phone" and a picklist of the type (an id outside the set, or one an
// edit changed in the context's table, answers the table's record, and the pages list such a record with
// the table's stamp). PUT /test/priming/mode/<mode> switches: notFound (the first
// endpoint answers 404 without a body), missing (both do), failingPage (pages after the first answer
// 500), badStamp (pages after the first carry a stamp without fraction), repeatedToken (pages after the
// first hand out their own token again). POST /test/priming/records/<id>/touch moves a record's stamp a
// day on (the table's too), DELETE /test/priming/records/<id> removes it and POST /test/priming/types/<type>/records adds
// one at the end of its type; each answers {"id": "<id>"} (404 for an id not listed). Registered before
// the record routes.
void addPrimingRoutes(RouteTable& table, const FixtureContext& context);
// Record layouts: GET /services/data/v58.0/ui-api/layout/<type> answers the layout of the generated
// records of that type (Routes/RecordLayouts.h).
void addRecordLayoutRoutes(RouteTable& table, const FixtureContext& context);
// Record browsing: GET /services/data/v58.0/kobjects (object types with "layoutable" and "mruEnabled") and
// GET /services/data/v58.0/ui-api/mru-list-records/<object> (its recently viewed records, at most
// "pageSize" of them); PUT /test/recordbrowsing/mode/serverError makes both answer 500 with an error list.
void addRecordBrowsingRoutes(RouteTable& table, const FixtureContext& context);

// The fixture file's bytes; throws std::runtime_error when the file is missing.
std::string readFixture(const std::filesystem::path& file);
// The fixture file's JSON with the placeholders replaced; throws std::runtime_error when the file is
// missing or not JSON.
std::string loadJSONTemplate(const std::filesystem::path& file, const std::map<std::string, std::string>& values);
// "https://<Host header>/".
std::string baseURLOf(const RecordedRequest& request);
// The platform's answer (400, an error list) to a query the server cannot read.
ServerResponse malformedQuery();
// A JSON answer labelled as the platform labels it, with its character set ("application/json;charset=UTF-8").
// The server compresses no answer of that label: the record and priming answers a sync makes by the
// thousand are small, and compressing each cost the server more than sending it.
ServerResponse platformJSON(std::string body);

}  // namespace testsupport
