/*
 * Runs a ScriptBootstrapper over cached resources and modules and checks which scripts reach the
 * executor, in what order, and what they leave behind in a real JavaScript context. Creating the
 * bootstrapper already executes the polyfill script; a worker's HostEnvironment then walks the
 * manifest. The walk sets the base URL and the root component, evaluates the script resources and
 * ends with the definitions of the bootstrap module. Failing walks are checked by the error thrown
 * and by the names recorded up to that point.
 */
#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Corvessa/Bootstrap/HostEnvironment.h"
#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"
#include "Corvessa/Bootstrappers/ScriptBootstrapper.h"
#include "Corvessa/Tests/BootstrapperTestSupport.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <set>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using platform::foundation::URL;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using testing::BootstrapCaches;
using testing::bootstrapManifest;
using testing::cssResource;
using testing::jsResource;
using testing::moduleDefinition;

// Evaluates in a real JavaScript context, on its queue, and records each script's name; a script whose
// name is in `failing` throws an exception text without running.
class RecordingExecutor : public ScriptExecutable {
public:
    // Filled in step with `scripts`: the same index is the same call.
    std::vector<std::string> names;
    std::vector<std::string> scripts;
    std::set<std::string> failing;

    void execute(const std::string& script, const std::optional<std::string>& name) override {
        // Recorded before anything can throw, so a failing script is still the last name in the
        // list.
        names.push_back(name.value_or("<none>"));
        scripts.push_back(script);
        if (failing.contains(name.value_or(""))) throw WorkerEnvironmentError::exception("Error: " + *name);
        // sync waits for the evaluation, so scripts run one after another in the order of the
        // calls, and an error thrown in the block reaches the caller of execute().
        context_->queue()->sync([&] {
            try {
                context_->evaluate(script, name.value_or(""));
            } catch (const ScriptException& exception) {
                // Callers see one error type whatever the script threw: `new TypeError('bad')`
                // arrives as WorkerEnvironmentError::exception("bad").
                throw WorkerEnvironmentError::exception(exception.description());
            }
        });
    }

    // The value of `expression` in the context as JSON.
    JSON valueOf(const std::string& expression) {
        // A result without a JSON form comes back as a default JSON(). Comparing with undefined
        // inside the expression gives a boolean instead, which does have one.
        return context_->queue()->sync([&] { return context_->evaluate(expression).toJSON().value_or(JSON()); });
    }

private:
    std::shared_ptr<ScriptContext> context_ = ScriptContext::create("com.quorvane.test.ScriptBootstrapper");
};

const URL kWorkerBaseURL = *URL::fromString("https://app.example.test/");

// Its module cache holds the bootstrap module "app/boot" unless a test replaces the modules.
struct Boot {
    // The key is the specifier asked for, the value the list of definitions handed back for it,
    // which may include modules other than the one asked for.
    Boot() { caches.modules = {{"app/boot", {moduleDefinition("app/boot", "VWR.booted = true;")}}}; }

    std::shared_ptr<RecordingExecutor> executor = std::make_shared<RecordingExecutor>();
    BootstrapCaches caches;
};

void bootstrap(Boot& boot, const Manifest& manifest, const std::string& worker = "worker",
               const URL& baseURL = kWorkerBaseURL) {
    // Each call makes a new bootstrapper, so the recorded names start with "globalThisPolyfill.js"
    // even before the walk begins.
    ScriptBootstrapper bootstrapper(boot.caches.resourceProvider(), boot.caches.moduleProvider(), boot.executor);
    HostEnvironment::worker(worker).bootstrap(bootstrapper, manifest, baseURL);
}

Manifest workerManifest(std::vector<ResourceMetadata> resources = {}) {
    // "app/preload" is not in the default module cache, and a worker's walk does not need it: the
    // walk order test caches it and still expects no "preload" among the evaluated pieces.
    auto manifest = bootstrapManifest(std::move(resources), "app/boot", {"app/preload"});
    manifest.workers = {{"worker", testing::moduleReference("app/worker")}};
    return manifest;
}

TEST(ScriptBootstrapperTests, EvaluatesThePiecesInTheWalkOrder) {
    Boot boot;
    // a.js creates the array the later pieces push to, so any other order would throw or lose
    // entries. VWR itself comes from the polyfill script.
    boot.caches.resources = {{"a.js", "VWR.ran = ['a.js'];"}, {"b.css", "p {}"}, {"c.js", "VWR.ran.push('c.js');"}};
    // The definitions are evaluated from the last to the first: "app/boot" is listed after
    // "app/dep" but runs before it.
    boot.caches.modules = {
        {"app/boot",
         {moduleDefinition("app/dep", "VWR.ran.push('dep');"), moduleDefinition("app/boot", "VWR.ran.push('boot');")}},
        {"app/preload", {moduleDefinition("app/preload", "VWR.ran.push('preload');")}}};

    bootstrap(boot, workerManifest({jsResource("a.js"), cssResource("b.css"), jsResource("c.js")}));

    EXPECT_EQ(boot.executor->names, (std::vector<std::string>{"globalThisPolyfill.js", "baseUrl.js", "rootComponent.js",
                                                              "a.js", "c.js", "app/boot", "app/dep"}));
    EXPECT_EQ(boot.executor->valueOf("globalThis.VWR"),
              JSON::parse(R"({"disableInitDefer": true, "baseUrl": "https://app.example.test/",
                              "rootComponent": "app/worker", "ran": ["a.js", "c.js", "boot", "dep"]})"));
}

TEST(ScriptBootstrapperTests, GlobalScriptsOfOrdinaryValuesKeepTheirTexts) {
    Boot boot;
    bootstrap(boot, workerManifest());
    // Compares whole texts, so a change of spacing or quoting in the global scripts fails here
    // even if their effect is the same.
    EXPECT_EQ(
        boot.executor->scripts,
        (std::vector<std::string>{"globalThis = globalThis || this;\nglobalThis.VWR = { disableInitDefer: true };",
                                  "globalThis.VWR.baseUrl = \"https://app.example.test/\";",
                                  "globalThis.VWR.rootComponent = \"app/worker\";", "VWR.booted = true;"}));
}

TEST(ScriptBootstrapperTests, WorkerWithoutAnEntryGetsNoRootComponent) {
    Boot boot;
    boot.caches.modules = {{"app/boot", {moduleDefinition("app/boot", "VWR.booted = true;")}}};
    // The manifest has an entry for "worker" only. For "absent" the root component step is left
    // out, and the walk still goes on to the bootstrap module.
    bootstrap(boot, workerManifest(), "absent");
    EXPECT_EQ(boot.executor->names, (std::vector<std::string>{"globalThisPolyfill.js", "baseUrl.js", "app/boot"}));
    EXPECT_EQ(boot.executor->valueOf("VWR.booted"), JSON(true));
}

TEST(ScriptBootstrapperTests, StubbedModuleIsNeverEvaluatedNorRecordedAsLoaded) {
    Boot boot;
    // The stub's body throws, so evaluating it would end the test with an exception.
    boot.caches.modules = {
        {"app/boot", {moduleDefinition("vwc/v/0_0_1", "throw new Error('stub');"), moduleDefinition("app/boot", "")}},
        {"vwc/v/0_0_1", {}}};
    ScriptBootstrapper bootstrapper(boot.caches.resourceProvider(), boot.caches.moduleProvider(), boot.executor);
    bootstrapper.loadModule(testing::moduleReference("app/boot"));
    // The first load already delivered a definition for this specifier, but a stub is not noted as
    // loaded, so the provider is asked again. The empty list it returns is no error here.
    bootstrapper.loadModule(testing::moduleReference("vwc/v/0_0_1"));
    bootstrapper.applyModule();

    EXPECT_EQ(*boot.caches.askedModules, (std::vector<std::string>{"app/boot", "vwc/v/0_0_1"}));
    EXPECT_EQ(boot.executor->names, (std::vector<std::string>{"globalThisPolyfill.js", "app/boot"}));
    EXPECT_EQ(ScriptBootstrapper::stubbedModules(),
              (std::set<std::string>{"vwr/lockerDefine/v/0_0_1", "@vwc/synthetic-shadow/v/0_0_1", "vwc/v/0_0_1"}));
}

TEST(ScriptBootstrapperTests, OnlyCssResourcesAreCheckedButNotEvaluated) {
    Boot boot;
    boot.caches.resources = {{"a.css", "p {}"}};
    // The style sheet is in the cache, so the walk passes it and leaves no name for it.
    bootstrap(boot, workerManifest({cssResource("a.css")}));
    EXPECT_EQ(boot.executor->names,
              (std::vector<std::string>{"globalThisPolyfill.js", "baseUrl.js", "rootComponent.js", "app/boot"}));

    // The same manifest with an empty resource cache: the style sheet would not be evaluated, yet
    // its absence ends the walk with an error that names it.
    Boot missing;
    try {
        bootstrap(missing, workerManifest({cssResource("a.css")}));
        // Without this line a walk that returns normally would skip the handler and the test would
        // pass.
        FAIL() << "the walk did not throw";
    } catch (const BootstrapError& error) {
        EXPECT_EQ(error, BootstrapError::resourceMissing("a.css"));
    }
}

// A worker booted without its bootstrap module would run nothing and never become ready: the walk ends
// with the module's name before anything of the application runs.
TEST(ScriptBootstrapperTests, BootstrapModuleWithoutCachedDefinitionsThrowsWithItsSpecifier) {
    Boot boot;
    boot.caches.resources = {{"a.js", "VWR.ran = true;"}};
    // Removes the "app/boot" entry that the constructor of Boot put there.
    boot.caches.modules.clear();
    try {
        bootstrap(boot, workerManifest({jsResource("a.js")}));
        FAIL() << "the walk did not throw";
    } catch (const BootstrapError& error) {
        EXPECT_EQ(error, BootstrapError::moduleMissing("app/boot"));
    }
    // a.js is cached and still does not appear: the missing module is noticed before the resources
    // are evaluated, when only the global scripts have run.
    EXPECT_EQ(boot.executor->names,
              (std::vector<std::string>{"globalThisPolyfill.js", "baseUrl.js", "rootComponent.js"}));
}

TEST(ScriptBootstrapperTests, FirstOfTwoFailingModulesIsReportedAndTheSecondNeverRuns) {
    Boot boot;
    // Evaluation goes from the end of the list, so "app/boot" runs, "app/first" throws and
    // "app/second" is not reached.
    boot.caches.modules = {{"app/boot",
                            {moduleDefinition("app/second", "VWR.second = true; throw new Error('second');"),
                             moduleDefinition("app/first", "throw new TypeError('bad');"),
                             moduleDefinition("app/boot", "VWR.boot = true;")}}};
    try {
        bootstrap(boot, workerManifest());
        FAIL() << "the walk did not throw";
    } catch (const WorkerEnvironmentError& error) {
        EXPECT_EQ(error, WorkerEnvironmentError::exception("bad"));
    }
    EXPECT_EQ(boot.executor->names.back(), "app/first");
    // What ran before stays; the failing module after the first was not evaluated.
    EXPECT_EQ(boot.executor->valueOf("[VWR.boot, VWR.second === undefined]"), JSON::parse("[true, true]"));
}

TEST(ScriptBootstrapperTests, SameSpecifierFromTheProviderTwiceIsEvaluatedOnce) {
    Boot boot;
    // Each evaluation adds 1, so running both definitions would leave 2.
    boot.caches.modules = {{"app/boot",
                            {moduleDefinition("app/boot", "VWR.count = (VWR.count || 0) + 1;"),
                             moduleDefinition("app/boot", "VWR.count = (VWR.count || 0) + 1;")}}};
    bootstrap(boot, workerManifest());
    EXPECT_EQ(boot.executor->valueOf("VWR.count"), JSON(1));
}

TEST(ScriptBootstrapperTests, FailingPreparationFailsTheCreation) {
    Boot boot;
    // The polyfill script runs in the constructor, so its failure leaves no bootstrapper at all,
    // and the module provider has not been asked for anything.
    boot.executor->failing = {"globalThisPolyfill.js"};
    EXPECT_THROW(ScriptBootstrapper(boot.caches.resourceProvider(), boot.caches.moduleProvider(), boot.executor),
                 WorkerEnvironmentError);
    EXPECT_EQ(*boot.caches.askedModules, std::vector<std::string>{});
}

TEST(ScriptBootstrapperTests, BaseURLAndSpecifierAreStringLiterals) {
    struct Case {
        std::string baseURL;
        std::string specifier;
    };
    // The second pair holds a quote and a backslash: pasted in unescaped, its specifier would
    // close the literal, set `injected` and comment out the rest. The third holds a line break,
    // which would cut the literal short, and U+2028, which older JavaScript also treats as a line
    // end.
    const std::vector<Case> cases{
        {"https://app.example.test/", "app/worker"},
        {"https://app.example.test/a\"b\\c/", "app/\";globalThis.injected=1;//"},
        {"https://app.example.test/%0A/", "line\nbreak\u2028sep"},
    };
    for (const auto& testCase : cases) {
        Boot boot;
        auto manifest = workerManifest();
        manifest.workers = {{"worker", testing::moduleReference(testCase.specifier)}};
        ScriptBootstrapper bootstrapper(boot.caches.resourceProvider(), boot.caches.moduleProvider(), boot.executor);
        // Called directly with the text, not through a URL, so the value read back has to match it
        // character for character.
        bootstrapper.applyBaseURL(testCase.baseURL);
        bootstrapper.applyRootComponent(testCase.specifier);
        EXPECT_EQ(boot.executor->valueOf("[VWR.baseUrl, VWR.rootComponent, globalThis.injected === undefined]"),
                  JSON::array({testCase.baseURL, testCase.specifier, true}));
    }
}

}  // namespace
}  // namespace corvessa
