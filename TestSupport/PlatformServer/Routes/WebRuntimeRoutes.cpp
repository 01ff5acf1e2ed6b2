// The web runtime's routes: a manifest, its resources, the module mapping, modules, bundles, binary
// static resources and redirects, for the application of WebRuntimeApp (by default the fixture of
// Fixtures/WebRuntime: manifest.json, res/, resource/, app.json). All GET.
//
//   /vwr/v58.0/application/amd/0/e/native/ai/velmoramobileruntime%2Fapp
//       the manifest. Every answer sets "qvmz-stream=pod-a1; Path=/; Secure" (a pinning cookie) and
//       "session-hint=42; Path=/" (not one).
//   /vwr/res/app.js, /vwr/res/app.css
//       the manifest's resources (text).
//   /vwr/v58.0/l/<locale>/mp/<s1>,<s2>,...            mapping, one module per URL:
//       {"imports": {"<module URL>": ["<specifier>"]}}
//   /vwr/v58.0/l/<locale>/bi/<flags>/mp/<s1>,<s2>,...  bundled mapping:
//       {"imports": {"<bundle URL>": [members]}, "index": {"<member>": "<module URL>"}}
//       Specifiers are percent-encoded and comma-joined; the query (modifiers) is ignored. The answer
//       covers the specifiers asked for and all their dependencies (static and dynamic); a bundled
//       answer lists every bundle that carries one of them, with all its members in "index". Unknown
//       specifiers are left out. Label modules ("@quorvane/label...") are served for the locale of the
//       "/l/<locale>/" segment ("en_US" and "en-us" alike) when app.json has a text for it: en-us and
//       fr-fr. URLs are absolute, on the host the request used.
//   /vwr/v58.0/m/<encoded specifier>/<version>             one ModuleDefinition (non-label module)
//   /vwr/v58.0/l/<locale>/m/<encoded specifier>/<version>  one label ModuleDefinition for the locale
//   /vwr/v58.0/b/<bundle>/<digest>, /vwr/v58.0/l/<locale>/b/labels/<digest>
//       {"modules": [ModuleDefinition, ...]}; a stale version or digest answers 404.
//   /resource/<13 digits>/<name>
//       bytes of Fixtures/WebRuntime/resource/<name> with "Cache-Control: max-age=600".
//   /vwr/redirect/<n>/<path>
//       302 to /vwr/redirect/<n-1>/<path>, and at 0 to /<path> (absolute Location, query kept).
//
// Fixture graph (bundle in brackets): app/boot [core] -> app/core, app/util, dynamic app/lazy;
// app/core [core] -> app/util, @quorvane/label/app.greeting, @quorvane/resourceUrl/logo;
// app/util [core]; app/lazy [extra] -> app/util; app/pre [extra] -> app/util;
// app/worker [worker] -> app/util, @quorvane/label/app.farewell; the two labels [labels];
// @quorvane/resourceUrl/logo [resources], whose code holds '/resource/1700000000000/logo.png';.
// The manifest: bootstrap app/boot, preload app/pre, worker "worker" app/worker, mapping
// "/vwr/v58.0/l/en_US/mp/", modifiers a=1, b=2.
//
// Tests change what is served with serveWebRuntimeApp (WebRuntimeApp.h): a new module version (a
// server change), failure modes per route kind (404 or 500 without body, 503 with an HTML page, a
// redirect loop), redirects in front of module or bundle URLs, specifiers whose mapping is refused, a
// generated application of N modules. A slow answer: PlatformServer::holdRequests with a path from
// WebRuntimeApp::modulePath / bundlePath or kManifestPath.
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

namespace testsupport {

namespace {

using platform::foundation::JSON;
using AppPtr = std::shared_ptr<const WebRuntimeApp>;
using AddRoute = std::function<void(std::string method, std::regex pattern, ServerHandler handler)>;

std::string normalizedLocale(std::string locale) {
    for (auto& c : locale) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return locale;
}

std::string requestedURL(const RecordedRequest& request) {
    auto base = baseURLOf(request);
    base.pop_back();
    return base + request.path + (request.query.empty() ? "" : "?" + request.query);
}

std::optional<ServerResponse> failureFor(const WebRuntimeApp& app, WebRuntimeRoute route,
                                         const RecordedRequest& request) {
    auto found = app.failures.find(route);
    if (found == app.failures.end()) return std::nullopt;
    switch (found->second) {
        case WebRuntimeFailure::notFoundWithoutBody: return ServerResponse::text("", 404);
        case WebRuntimeFailure::serverErrorWithoutBody: return ServerResponse::text("", 500);
        case WebRuntimeFailure::serverErrorWithBody:
            return ServerResponse::text("<html><body><h1>Service Unavailable</h1></body></html>", 503, "text/html");
        case WebRuntimeFailure::redirectLoop: return ServerResponse::redirect(requestedURL(request));
    }
    return std::nullopt;
}

// Whether the module can be served for the locale (a label needs a text in it).
bool servable(const WebRuntimeApp& app, const WebRuntimeModule& module, const std::string& locale) {
    if (!WebRuntimeApp::isLabel(module.specifier)) return true;
    auto texts = app.labelTexts.find(locale);
    return texts != app.labelTexts.end() && texts->second.count(module.specifier) > 0;
}

JSON definitionJSON(const WebRuntimeApp& app, const WebRuntimeModule& module, const std::string& locale) {
    JSON dependencies = JSON::array();
    for (const auto& [type, specifier] : module.dependencies) {
        const auto* dependency = app.module(specifier);
        dependencies.push_back(
            {{"type", type}, {"specifier", specifier}, {"version", dependency ? dependency->version : "0"}});
    }
    auto code = module.code;
    if (WebRuntimeApp::isLabel(module.specifier)) {
        const auto& text = app.labelTexts.at(locale).at(module.specifier);
        for (auto at = code.find("{{text}}"); at != std::string::npos; at = code.find("{{text}}", at + text.size())) {
            code.replace(at, 8, text);
        }
    }
    return {{"specifier", module.specifier},
            {"version", module.version},
            {"dependencies", dependencies},
            {"format", "amd"},
            {"minified", false},
            {"code", code}};
}

std::string servedURL(const WebRuntimeApp& app, WebRuntimeRoute route, const std::string& path,
                      const RecordedRequest& request) {
    auto base = baseURLOf(request);
    auto hops = app.redirectHops.find(route);
    if (hops != app.redirectHops.end() && hops->second > 0) {
        return base + "vwr/redirect/" + std::to_string(hops->second) + path;
    }
    return base + path.substr(1);
}

// The specifiers asked for and everything they depend on, as far as the app serves them.
std::vector<const WebRuntimeModule*> closure(const WebRuntimeApp& app, const std::vector<std::string>& requested,
                                             const std::string& locale) {
    std::vector<const WebRuntimeModule*> result;
    std::set<std::string> seen;
    std::deque<std::string> pending(requested.begin(), requested.end());
    while (!pending.empty()) {
        auto specifier = pending.front();
        pending.pop_front();
        if (!seen.insert(specifier).second) continue;
        const auto* module = app.module(specifier);
        if (!module || !servable(app, *module, locale)) continue;
        result.push_back(module);
        for (const auto& dependency : module->dependencies) pending.push_back(dependency.second);
    }
    return result;
}

ServerResponse mapping(const WebRuntimeApp& app, const RecordedRequest& request) {
    const auto locale = normalizedLocale(request.decodedMatch(1));
    const bool bundled = !request.matches.at(2).empty();
    std::vector<std::string> requested;
    std::stringstream list(request.matches.at(3));
    for (std::string item; std::getline(list, item, ',');) {
        auto decoded = platform::foundation::percentDecode(item);
        if (!decoded) return ServerResponse::text("bad specifier", 400);
        if (app.refusedSpecifiers.count(*decoded)) return ServerResponse::text("", app.refusedSpecifierStatus);
        requested.push_back(*decoded);
    }
    JSON imports = JSON::object();
    JSON index = JSON::object();
    const auto modules = closure(app, requested, locale);
    if (!bundled) {
        for (const auto* module : modules) {
            auto url = servedURL(app, WebRuntimeRoute::module, app.modulePath(module->specifier, locale), request);
            imports[url] = JSON::array({module->specifier});
        }
        return ServerResponse::json(platform::foundation::toJSONString({{"imports", imports}}));
    }
    std::set<std::string> bundles;
    for (const auto* module : modules) bundles.insert(module->bundle);
    for (const auto& bundle : bundles) {
        JSON members = JSON::array();
        for (const auto& module : app.modules) {
            if (module.bundle != bundle || !servable(app, module, locale)) continue;
            members.push_back(module.specifier);
            index[module.specifier] =
                servedURL(app, WebRuntimeRoute::module, app.modulePath(module.specifier, locale), request);
        }
        imports[servedURL(app, WebRuntimeRoute::bundle, app.bundlePath(bundle, locale), request)] = members;
    }
    return ServerResponse::json(platform::foundation::toJSONString({{"imports", imports}, {"index", index}}));
}

ServerResponse moduleAnswer(const WebRuntimeApp& app, const RecordedRequest& request) {
    const bool localized = !request.matches.at(1).empty();
    const auto locale = localized ? normalizedLocale(request.decodedMatch(1)) : WebRuntimeApp::kDefaultLocale;
    const auto* module = app.module(request.decodedMatch(2));
    if (!module || module->version != request.decodedMatch(3) ||
        WebRuntimeApp::isLabel(module->specifier) != localized || !servable(app, *module, locale)) {
        return ServerResponse::text("", 404);
    }
    return ServerResponse::json(platform::foundation::toJSONString(definitionJSON(app, *module, locale)));
}

ServerResponse bundleAnswer(const WebRuntimeApp& app, const RecordedRequest& request) {
    const bool localized = !request.matches.at(1).empty();
    const auto locale = localized ? normalizedLocale(request.decodedMatch(1)) : WebRuntimeApp::kDefaultLocale;
    const auto bundle = request.decodedMatch(2);
    if (request.path != app.bundlePath(bundle, localized ? request.matches.at(1) : locale)) {
        return ServerResponse::text("", 404);
    }
    JSON modules = JSON::array();
    for (const auto& module : app.modules) {
        if (module.bundle == bundle && servable(app, module, locale))
            modules.push_back(definitionJSON(app, module, locale));
    }
    if (modules.empty()) return ServerResponse::text("", 404);
    return ServerResponse::json(platform::foundation::toJSONString({{"modules", modules}}));
}

ServerResponse binaryAnswer(const std::filesystem::path& folder, const RecordedRequest& request) {
    std::ifstream stream(folder / request.matches.at(2), std::ios::binary);
    if (!stream) return ServerResponse::text("", 404);
    std::stringstream bytes;
    bytes << stream.rdbuf();
    auto answer = ServerResponse::text(bytes.str(), 200, "image/png");
    answer.headers.emplace_back("Cache-Control", "max-age=600");
    return answer;
}

ServerResponse redirectAnswer(const RecordedRequest& request) {
    const int remaining = std::stoi(request.matches.at(1));
    const auto query = request.query.empty() ? "" : "?" + request.query;
    const auto base = baseURLOf(request);
    if (remaining <= 0) return ServerResponse::redirect(base + request.matches.at(2) + query);
    return ServerResponse::redirect(base + "vwr/redirect/" + std::to_string(remaining - 1) + "/" +
                                    request.matches.at(2) + query);
}

// Adds one route whose answers go through the app's failure mode for `route` first.
void addChecked(const AddRoute& add, const AppPtr& app, WebRuntimeRoute route, const std::string& pattern,
                std::function<ServerResponse(const WebRuntimeApp&, const RecordedRequest&)> answer) {
    add("GET", std::regex(pattern), [app, route, answer](const RecordedRequest& request) {
        if (auto failure = failureFor(*app, route, request)) return *failure;
        return answer(*app, request);
    });
}

void installWebRuntimeRoutes(const AddRoute& add, AppPtr app, const std::filesystem::path& fixturesFolder) {
    std::string manifestPattern = WebRuntimeApp::kManifestPath;
    manifestPattern.replace(manifestPattern.find("58.0"), 4, "58\\.0");
    addChecked(add, app, WebRuntimeRoute::manifest, manifestPattern,
               [](const WebRuntimeApp& app, const RecordedRequest&) {
                   auto answer = ServerResponse::json(app.manifestJSON);
                   for (const auto& cookie : app.manifestCookies) answer.headers.emplace_back("Set-Cookie", cookie);
                   return answer;
               });
    addChecked(add, app, WebRuntimeRoute::resource, R"(/vwr/res/[A-Za-z0-9_.-]+)",
               [](const WebRuntimeApp& app, const RecordedRequest& request) {
                   auto found = app.resources.find(request.path);
                   if (found == app.resources.end()) return ServerResponse::text("", 404);
                   const bool css = request.path.size() > 4 && request.path.substr(request.path.size() - 4) == ".css";
                   return ServerResponse::text(found->second, 200, css ? "text/css" : "text/javascript");
               });
    addChecked(add, app, WebRuntimeRoute::mapping, R"(/vwr/v58\.0/l/([^/]*)/(bi/[^/]+/)?mp/(.*))", mapping);
    addChecked(add, app, WebRuntimeRoute::module, R"(/vwr/v58\.0/(?:l/([^/]+)/)?m/([^/]+)/([^/]+))", moduleAnswer);
    addChecked(add, app, WebRuntimeRoute::bundle, R"(/vwr/v58\.0/(?:l/([^/]+)/)?b/([^/]+)/([^/]+))", bundleAnswer);
    const auto binaryFolder = fixturesFolder / "WebRuntime" / "resource";
    addChecked(add, app, WebRuntimeRoute::binary, R"(/resource/([0-9]{13})/([A-Za-z0-9_-][A-Za-z0-9._-]*))",
               [binaryFolder](const WebRuntimeApp&, const RecordedRequest& request) {
                   return binaryAnswer(binaryFolder, request);
               });
    add("GET", std::regex(R"(/vwr/redirect/([0-9]{1,3})/(.*))"), redirectAnswer);
}

}  // namespace

void addWebRuntimeRoutes(RouteTable& table, const FixtureContext& context) {
    // A server made over another fixtures folder may have no web application.
    if (!std::filesystem::exists(context.folder / "WebRuntime")) return;
    auto app = std::make_shared<const WebRuntimeApp>(WebRuntimeApp::fixture(context.folder));
    installWebRuntimeRoutes(
        [&table](std::string method, std::regex pattern, ServerHandler handler) {
            table.add(std::move(method), std::move(pattern), std::move(handler));
        },
        std::move(app), context.folder);
}

void serveWebRuntimeApp(PlatformServer& server, WebRuntimeApp app) {
    installWebRuntimeRoutes(
        [&server](std::string method, std::regex pattern, ServerHandler handler) {
            server.on(std::move(method), std::move(pattern), std::move(handler));
        },
        std::make_shared<const WebRuntimeApp>(std::move(app)), server.fixturesFolder());
}

}  // namespace testsupport
