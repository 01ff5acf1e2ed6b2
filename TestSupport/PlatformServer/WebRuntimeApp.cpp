/*
 * Builds the data of a small module-based web app and the URL paths under which its parts are
 * served. An app is read from fixture files and can then be enlarged with generated modules for
 * load. Module paths carry the module's version and bundle paths a digest over their members'
 * versions, so changing a version moves both. Lookups scan the shared module list in order.
 */
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// A short digest of a bundle's content versions, so the bundle's URL changes with any of them.
std::string versionDigest(const WebRuntimeApp& app, const std::string& bundle) {
    // This is 32-bit FNV-1a, where unsigned overflow wraps by design. A bundle without modules
    // yields the starting value, 811c9dc5. Module order counts, while a change in code alone does
    // not show.
    std::uint32_t hash = 2166136261u;
    for (const auto& module : app.modules) {
        if (module.bundle != bundle) continue;
        // The separators keep neighbouring fields apart: without them, a1 at version 2 and a at
        // version 12 would feed in the same characters.
        for (char c : module.specifier + "@" + module.version + ";") {
            // Without the cast, a byte above 127 could be sign-extended where char is signed and
            // alter the upper bits as well.
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
    }
    std::ostringstream text;
    text << std::hex << hash;
    return text.str();
}

}  // namespace

WebRuntimeApp WebRuntimeApp::fixture(const std::filesystem::path& fixturesFolder) {
    const auto folder = fixturesFolder / "WebRuntime";
    WebRuntimeApp app;
    app.manifestJSON = readFixture(folder / "manifest.json");
    // The keys are the URL paths that clients request, not file paths.
    app.resources["/vwr/res/app.js"] = readFixture(folder / "res" / "app.js");
    app.resources["/vwr/res/app.css"] = readFixture(folder / "res" / "app.css");
    auto graph = platform::foundation::parseJSON(readFixture(folder / "app.json"));
    if (!graph) throw std::runtime_error("fixture app.json is not JSON");
    for (const auto& entry : (*graph)["modules"]) {
        WebRuntimeModule module;
        module.specifier = entry["specifier"].get<std::string>();
        module.version = entry["version"].get<std::string>();
        module.bundle = entry["bundle"].get<std::string>();
        module.code = entry["code"].get<std::string>();
        for (const auto& dependency : entry["dependencies"]) {
            // Each dependency is a pair: its kind, such as static, then the specifier it points
            // to.
            module.dependencies.emplace_back(dependency[0].get<std::string>(), dependency[1].get<std::string>());
        }
        app.modules.push_back(std::move(module));
    }
    app.labelTexts = (*graph)["labels"].get<std::map<std::string, std::map<std::string, std::string>>>();
    return app;
}

WebRuntimeApp WebRuntimeApp::generated(int moduleCount, int modulesPerBundle, int codeBytes) {
    // app/pre is within reach of app/boot, so modules hung below it are reachable from there too.
    return generated(fixture(), "app/pre", moduleCount, modulesPerBundle, codeBytes);
}

// Takes the app by value, so the caller's copy stays as it was. A count of zero or less adds no
// modules.
WebRuntimeApp WebRuntimeApp::generated(WebRuntimeApp app, const std::string& dependent, int moduleCount,
                                       int modulesPerBundle, int codeBytes) {
    // Sets 80 characters aside for the wrapper around the filler, so the code size is approximate:
    // 1000 gives 920 filler characters, and 80 or less gives none.
    const std::string filler(static_cast<std::size_t>(std::max(codeBytes - 80, 0)), 'x');
    WebRuntimeModule* pre = nullptr;
    for (auto& module : app.modules) {
        if (module.specifier == dependent) pre = &module;
    }
    if (!pre) throw std::invalid_argument("no module " + dependent);
    // Collected apart from app.modules, because growing that vector inside the loop could
    // reallocate it and leave pre dangling.
    std::vector<WebRuntimeModule> generatedModules;
    for (int index = 0; index < moduleCount; ++index) {
        const auto specifier = "gen/m" + std::to_string(index);
        pre->dependencies.emplace_back("static", specifier);
        // Integer division groups the modules: with two per bundle, modules 0 to 4 land in gen0,
        // gen0, gen1, gen1 and gen2. A group size below one counts as one.
        generatedModules.push_back(
            WebRuntimeModule{specifier,
                             "1",
                             "gen" + std::to_string(index / std::max(modulesPerBundle, 1)),
                             {},
                             "define(\"" + specifier + "\", [], function () { return \"" + filler + "\"; });"});
    }
    app.modules.insert(app.modules.end(), generatedModules.begin(), generatedModules.end());
    return app;
}

// Returns null for an unknown specifier. The pointer refers into the module list and is only good
// until that list changes.
const WebRuntimeModule* WebRuntimeApp::module(const std::string& specifier) const {
    for (const auto& module : modules) {
        if (module.specifier == specifier) return &module;
    }
    return nullptr;
}

// Changes the module's path and its bundle's digest at once, so paths needed for comparison must
// be taken beforehand.
void WebRuntimeApp::changeModuleVersion(const std::string& specifier, const std::string& version) {
    for (auto& module : modules) {
        if (module.specifier == specifier) {
            module.version = version;
            return;
        }
    }
    throw std::invalid_argument("no module " + specifier);
}

std::string WebRuntimeApp::modulePath(const std::string& specifier, const std::string& locale) const {
    const auto* found = module(specifier);
    // An unknown specifier still gets a path, with version 0, instead of an error.
    const std::string version = found ? found->version : "0";
    // Only labels depend on the locale, as in /vwr/v58.0/l/fr-fr/m/ against /vwr/v58.0/m/; for
    // other modules the argument is ignored.
    const std::string localePart = isLabel(specifier) ? "l/" + locale + "/" : "";
    return "/vwr/v58.0/" + localePart + "m/" + encodeSpecifier(specifier) + "/" + version;
}

std::string WebRuntimeApp::bundlePath(const std::string& bundle, const std::string& locale) const {
    bool labels = false;
    for (const auto& module : modules) {
        // One label among the members is enough to make the whole bundle's path depend on the
        // locale.
        if (module.bundle == bundle && isLabel(module.specifier)) labels = true;
    }
    const std::string localePart = labels ? "l/" + locale + "/" : "";
    return "/vwr/v58.0/" + localePart + "b/" + bundle + "/" + versionDigest(*this, bundle);
}

std::string WebRuntimeApp::encodeSpecifier(const std::string& specifier) {
    // The host rules also encode / and @, which keeps a specifier within a single path segment.
    return platform::foundation::percentEncode(specifier, platform::foundation::URLPosition::host);
}

// Searching backwards from position 0 can only match at the very start, which makes this a prefix
// test.
bool WebRuntimeApp::isLabel(const std::string& specifier) { return specifier.rfind(kLabelPrefix, 0) == 0; }

}  // namespace testsupport
