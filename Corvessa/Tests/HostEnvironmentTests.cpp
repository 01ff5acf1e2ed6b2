/*
 * Checks the sequence of calls that HostEnvironment::bootstrap makes on a
 * HostEnvironmentBootstrapper for a web view and for workers. A recording bootstrapper turns each
 * call into a line of text, so a whole walk compares as one list of strings. The tests share a
 * manifest built afresh for each walk and one base URL. They cover the full order for each kind of
 * host, a manifest without meta tags, and a resource that throws partway through the walk.
 */
#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Corvessa/Bootstrap/HostEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvessa {
namespace {

using platform::foundation::URL;

// Records each operation of the walk as one line; throws on the resource named `failingResource`.
class RecordingBootstrapper : public HostEnvironmentBootstrapper {
public:
    std::vector<std::string> calls;
    std::string failingResource;

    void applyBaseURL(const std::string& url) override { calls.push_back("baseURL " + url); }
    void applyRootComponent(const std::string& specifier) override { calls.push_back("root " + specifier); }
    void applyResource(const ResourceMetadata& resource) override {
        // Recorded before the throw, so the failing resource is the last entry in calls.
        calls.push_back("resource " + resource.source);
        if (resource.source == failingResource) throw BootstrapError::resourceMissing(resource.source);
    }
    void loadModule(const ModuleReference& reference) override { calls.push_back("load " + reference.specifier); }
    void applyModule() override { calls.push_back("applyModule"); }
    void applyMetaTag(const MetaTag& tag) override { calls.push_back("meta " + tag.content); }
};

ModuleReference module(std::string specifier) { return {ModuleReference::ImportType::staticImport, specifier, "1"}; }

Manifest walkManifest() {
    Manifest manifest;
    manifest.applicationVersion = "1.0";
    manifest.resources = {{ResourceMetadata::ResourceType::js, "a.js"}, {ResourceMetadata::ResourceType::css, "b.css"}};
    manifest.bootstrapModule = module("app/boot");
    manifest.preloadModules = {module("app/p1"), module("app/p2")};
    // The single worker entry is keyed "worker": HostEnvironment::worker("worker") finds it, while
    // worker("other") finds none.
    manifest.workers = {{"worker", module("app/worker")}};
    // Each tag leaves a different one of its two optional fields empty; the recorder writes only
    // the content, giving "meta m1" and "meta m2".
    manifest.meta = std::vector<MetaTag>{{std::nullopt, "viewport", "m1"}, {"refresh", std::nullopt, "m2"}};
    return manifest;
}

// Dereferenced without a check during static initialisation, so the literal must stay a URL that
// parses.
const URL kHostBaseURL = *URL::fromString("https://app.example.test/base/");

TEST(HostEnvironmentTests, WalkOrderForEachHost) {
    struct Case {
        HostEnvironment environment;
        std::vector<std::string> calls;
    };
    // The hosts differ only in the head of the walk; these five calls end it for all of them, in
    // manifest order.
    const std::vector<std::string> tail{"resource a.js", "resource b.css", "applyModule", "meta m1", "meta m2"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<Case> cases{
        {HostEnvironment::webView(),
         with({"baseURL https://app.example.test/base/", "load app/boot", "load app/p1", "load app/p2"})},
        // A worker never loads the preload modules nor its own entry; it names its entry as the root.
        {HostEnvironment::worker("worker"),
         with({"baseURL https://app.example.test/base/", "root app/worker", "load app/boot"})},
        // A worker without an entry applies no root component but still loads the bootstrap module.
        {HostEnvironment::worker("other"), with({"baseURL https://app.example.test/base/", "load app/boot"})},
    };
    for (const auto& testCase : cases) {
        // A new recorder for each case, since calls only grows.
        RecordingBootstrapper bootstrapper;
        testCase.environment.bootstrap(bootstrapper, walkManifest(), kHostBaseURL);
        EXPECT_EQ(bootstrapper.calls, testCase.calls) << testCase.environment.workerName().value_or("webView");
    }
}

TEST(HostEnvironmentTests, NoMetaMeansNoMetaTagCalls) {
    auto withoutMeta = walkManifest();
    withoutMeta.meta.reset();
    RecordingBootstrapper bootstrapper;
    HostEnvironment::webView().bootstrap(bootstrapper, withoutMeta, kHostBaseURL);
    // With the tags gone, applyModule becomes the last call; a stray meta call would follow it and
    // show up here.
    EXPECT_EQ(bootstrapper.calls.back(), "applyModule");
}

TEST(HostEnvironmentTests, FirstFailureEndsTheWalkWithItsErrorUnchanged) {
    RecordingBootstrapper bootstrapper;
    bootstrapper.failingResource = "a.js";
    try {
        HostEnvironment::webView().bootstrap(bootstrapper, walkManifest(), kHostBaseURL);
        FAIL() << "the walk did not throw";
    } catch (const BootstrapError& error) {
        EXPECT_EQ(error, BootstrapError::resourceMissing("a.js"));
    }
    // a.js is the first of two resources, so a walk that went on after the throw would end in a
    // later entry such as "resource b.css".
    EXPECT_EQ(bootstrapper.calls.back(), "resource a.js");
}

}  // namespace
}  // namespace corvessa
