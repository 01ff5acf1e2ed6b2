/*
 * Turns a folder of fixture files into a served application and the decoded manifest that goes
 * with it. Loading reads the manifest, the resources and then the module graph, whose entries name
 * the code file of each module. The record page variant edits a copy and derives both manifest
 * forms again from the same JSON. The providers answer from captured copies, and the module
 * provider walks the dependencies and fills in label texts as it goes. Missing files and
 * unparsable JSON throw while loading, whereas a lookup of an unknown resource or module gives an
 * empty answer.
 */
#include "TestSupport/Worker/WorkerFixture.h"

#include "Corvessa/Worker/WorkerContext.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Platform/Foundation/JSON.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

using platform::foundation::JSON;

std::string readFixtureFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as stored, with no newline translation. An empty file yields an
    // empty string; one that cannot be opened throws.
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("missing fixture file " + file.string());
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

JSON readFixtureJSON(const std::filesystem::path& file) {
    auto json = platform::foundation::parseJSON(readFixtureFile(file));
    if (!json) throw std::runtime_error("fixture file " + file.string() + " is not JSON");
    return *json;
}

WebRuntimeModule readModule(const JSON& entry, const std::filesystem::path& folder) {
    WebRuntimeModule module;
    module.specifier = entry["specifier"].get<std::string>();
    module.version = entry["version"].get<std::string>();
    module.bundle = entry["bundle"].get<std::string>();
    module.code = readFixtureFile(folder / "modules" / entry["file"].get<std::string>());
    // Each dependency is a two-element array, and the second element is the specifier that
    // collectModules follows.
    for (const auto& dependency : entry["dependencies"]) {
        module.dependencies.emplace_back(dependency[0].get<std::string>(), dependency[1].get<std::string>());
    }
    return module;
}

// `specifier` and its dependencies, each once, dependencies first.
void collectModules(const WebRuntimeApp& app, const std::string& specifier, std::set<std::string>& seen,
                    std::vector<corvessa::ModuleDefinition>& definitions) {
    const auto* module = app.module(specifier);
    // Marking the specifier before descending is what ends cycles: if a needs b and b needs a, the
    // second visit to a returns here. An unknown specifier adds nothing and its siblings are still
    // collected.
    if (!module || !seen.insert(specifier).second) return;
    for (const auto& dependency : module->dependencies) collectModules(app, dependency.second, seen, definitions);
    corvessa::ModuleDefinition definition;
    definition.specifier = module->specifier;
    definition.version = module->version;
    definition.code = moduleCode(app, *module, WebRuntimeApp::kDefaultLocale);
    definitions.push_back(std::move(definition));
}

}  // namespace

std::filesystem::path WorkerFixture::defaultFolder() { return TESTSUPPORT_WORKER_FIXTURE_DIR; }

WorkerFixture WorkerFixture::load(const std::string& mode, const std::filesystem::path& folder) {
    WorkerFixture fixture;
    auto manifest = readFixtureJSON(folder / "manifest.json");
    // The mode resource must join the JSON before it is dumped and decoded below, or the two
    // manifest forms would not list it.
    if (mode != "normal") {
        manifest["resources"].push_back({{"type", "text/javascript"}, {"src", kModeResource}});
        // Dumping the mode as JSON quotes and escapes it, so throwOnLoad gives the script
        // globalThis.__fixtureMode = "throwOnLoad";
        fixture.app_.resources[kModeResource] = "globalThis.__fixtureMode = " + JSON(mode).dump() + ";";
    }
    fixture.app_.manifestJSON = manifest.dump();
    fixture.manifest_ = manifest.get<corvessa::Manifest>();
    fixture.app_.resources["/vwr/res/fixture.js"] = readFixtureFile(folder / "res" / "fixture.js");
    fixture.app_.resources["/vwr/res/fixture.css"] = readFixtureFile(folder / "res" / "fixture.css");
    auto graph = readFixtureJSON(folder / "app.json");
    for (const auto& entry : graph["modules"]) fixture.app_.modules.push_back(readModule(entry, folder));
    fixture.app_.labelTexts = graph["labels"].get<std::map<std::string, std::map<std::string, std::string>>>();
    return fixture;
}

WorkerFixture WorkerFixture::withRecordPage(const std::filesystem::path& folder) const {
    constexpr const char* kRecordPage = "c/recordPage";
    WorkerFixture fixture = *this;
    fixture.app_.modules.push_back(
        WebRuntimeModule{kRecordPage, "1", "page", {}, readFixtureFile(folder / "modules" / "recordPage.js")});
    auto manifest = platform::foundation::parseJSON(fixture.app_.manifestJSON);
    if (!manifest) throw std::runtime_error("the fixture's manifest is not JSON");
    (*manifest)["preloadModules"].push_back({{"type", "static"}, {"specifier", kRecordPage}, {"version", "1"}});
    // Text and decoded manifest are replaced together; updating one alone would leave them with
    // different preload lists.
    fixture.app_.manifestJSON = manifest->dump();
    fixture.manifest_ = manifest->get<corvessa::Manifest>();
    return fixture;
}

corvessa::ResourceProvider WorkerFixture::resourceProvider() const {
    return [resources = app_.resources](const corvessa::ResourceMetadata& resource) -> std::optional<std::string> {
        auto found = resources.find(resource.source);
        if (found == resources.end()) return std::nullopt;
        return found->second;
    };
}

corvessa::ModuleProvider WorkerFixture::moduleProvider() const {
    // Captures the whole application because label modules need its texts as well as their code.
    // The seen set is new for each request, so a dependency shared by two requests is returned for
    // both.
    return [app = app_](const corvessa::ModuleReference& reference) {
        std::set<std::string> seen;
        std::vector<corvessa::ModuleDefinition> definitions;
        collectModules(app, reference.specifier, seen, definitions);
        return definitions;
    };
}

std::string moduleCode(const WebRuntimeApp& app, const WebRuntimeModule& module, const std::string& locale) {
    if (!WebRuntimeApp::isLabel(module.specifier)) return module.code;
    const auto texts = app.labelTexts.find(locale);
    // Without texts for the locale, or without one for this label, the code is returned with its
    // placeholder still in it.
    if (texts == app.labelTexts.end()) return module.code;
    const auto text = texts->second.find(module.specifier);
    if (text == texts->second.end()) return module.code;
    auto code = module.code;
    const std::string placeholder = "{{text}}";
    const auto at = code.find(placeholder);
    if (at != std::string::npos) code.replace(at, placeholder.size(), text->second);
    return code;
}

void readFixtureTimeToLive(const corvessa::WorkerEnvironment& environment, std::function<void(std::string)> done) {
    const auto context = environment.boundContext();
    if (!context) {
        // With no context there is no queue to hop to, so the callback runs on the calling thread
        // before this function returns.
        done("none");
        return;
    }
    context->queue()->async([context, done = std::move(done)] {
        // JSON.stringify of an undefined global returns undefined, not a string, so a worker
        // without this global reports "none", as does a failed evaluation.
        const auto value = context->evaluate("JSON.stringify(globalThis.__fixtureTimeToLive)", std::nullopt);
        done(value.isSuccess() && value.value() && value.value()->isString() ? value.value()->toString() : "none");
    });
}

}  // namespace testsupport
