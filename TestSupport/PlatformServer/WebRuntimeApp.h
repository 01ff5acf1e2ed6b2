// The web application that the platform server's web-runtime routes serve: its manifest, resources,
// modules (with their bundles and per-locale label texts) and the switches a test turns to make the
// server misbehave. Every PlatformServer serves `WebRuntimeApp::fixture()`; a test serves another one
// (a changed module version, a failure mode, a generated application) with `serveWebRuntimeApp`.
// Routes and URL forms are listed at the top of Routes/WebRuntimeRoutes.cpp.
//
// Thread safety: a plain value; the server keeps its own immutable copy once it serves it.
#pragma once

#include "TestSupport/PlatformServer/PlatformServer.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// One module as the server knows it. A label module's code holds "{{text}}", replaced by the label's
// text for the locale asked for.
struct WebRuntimeModule {
    std::string specifier;
    std::string version;
    std::string bundle;                                             // the bundle that carries it
    std::vector<std::pair<std::string, std::string>> dependencies;  // (type "static"/"dynamic", specifier)
    std::string code;
};

// The kinds of web-runtime request a failure mode or redirect applies to.
enum class WebRuntimeRoute { manifest, resource, mapping, module, bundle, binary };

enum class WebRuntimeFailure {
    notFoundWithoutBody,     // 404, empty body
    serverErrorWithoutBody,  // 500, empty body
    serverErrorWithBody,     // 503 with an HTML error page
    redirectLoop,            // 302 to the very URL asked for, forever
};

struct WebRuntimeApp {
    static constexpr const char* kManifestPath = "/vwr/v58.0/application/amd/0/e/native/ai/velmoramobileruntime%2Fapp";
    static constexpr const char* kDefaultLocale = "en-us";
    static constexpr const char* kLabelPrefix = "@quorvane/label";

    // The fixture application of Fixtures/WebRuntime. Throws std::runtime_error when a file is missing.
    static WebRuntimeApp fixture(const std::filesystem::path& fixturesFolder = PlatformServer::defaultFixturesFolder());
    // The fixture application plus `moduleCount` generated modules "gen/m<i>" of about `codeBytes` bytes
    // each, `modulesPerBundle` to a bundle "gen<k>", all static dependencies of "app/pre".
    static WebRuntimeApp generated(int moduleCount, int modulesPerBundle, int codeBytes = 2000);
    // `base` plus `moduleCount` generated modules as above, all static dependencies of its module
    // `dependent`. Throws std::invalid_argument when `base` has no such module.
    static WebRuntimeApp generated(WebRuntimeApp base, const std::string& dependent, int moduleCount,
                                   int modulesPerBundle, int codeBytes = 2000);

    std::string manifestJSON;
    // Resource path ("/vwr/res/app.js") to its text.
    std::map<std::string, std::string> resources;
    std::vector<WebRuntimeModule> modules;
    // Locale URL fragment ("fr-fr") to label specifier to text. A label module is served only for the
    // locales that have a text for it.
    std::map<std::string, std::map<std::string, std::string>> labelTexts;
    // "Set-Cookie" values of every manifest answer.
    std::vector<std::string> manifestCookies{"qvmz-stream=pod-a1; Path=/; Secure", "session-hint=42; Path=/"};

    // Every request of a route kind gets this answer instead.
    std::map<WebRuntimeRoute, WebRuntimeFailure> failures;
    // Module and bundle URLs handed out by the mapping go through this many redirects (route kinds
    // `module` and `bundle`).
    std::map<WebRuntimeRoute, int> redirectHops;
    // A mapping request that names one of these answers `refusedSpecifierStatus` without a body, so a
    // combined request fails while single requests for the other specifiers succeed.
    std::set<std::string> refusedSpecifiers;
    int refusedSpecifierStatus = 404;

    // The module, or null.
    const WebRuntimeModule* module(const std::string& specifier) const;
    // Gives the module a new version, hence a new URL: a "server change". REQUIRES: the module exists.
    void changeModuleVersion(const std::string& specifier, const std::string& version);

    // Paths (percent-encoded, as requested) of the URLs the mapping hands out. Label modules and the
    // label bundle live under "/vwr/v58.0/l/<locale>/", everything else has no locale segment.
    std::string modulePath(const std::string& specifier, const std::string& locale = kDefaultLocale) const;
    std::string bundlePath(const std::string& bundle, const std::string& locale = kDefaultLocale) const;

    // A specifier percent-encoded as the runtime encodes it ("/" as %2F, "@" as %40).
    static std::string encodeSpecifier(const std::string& specifier);
    static bool isLabel(const std::string& specifier);
};

// Serves `app` on `server` in place of what it served so far (through `PlatformServer::on` handlers, so
// `removeHandlers()` returns to the fixture application).
void serveWebRuntimeApp(PlatformServer& server, WebRuntimeApp app);

}  // namespace testsupport
