/*
 * Checks how a bootstrap manifest is decoded, written, described and compared. The tests start
 * from one baseline JSON document, alter a fresh copy of it and look at the outcome. Decoding is
 * strict about required members, and the writers must agree on one fixed member order. Comparison
 * goes through Manifest::isEqualWithLogging, whose log lines are collected by a LogRecorder and
 * stripped of their prefix by messages before they are matched. The order of those lines matters,
 * since they are compared as a list.
 */
#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Console/Views/ResourceCacheView.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using testing::LogRecorder;

const std::string kPrefix = "\u26A1\uFE0F[VSDK-bootstrap] ";

// Parsed anew on each call, so a test may change its copy freely. It leaves out the optional meta
// and nonce, holds an unknown "extra" member and lists modifier "b" before "a", which lets tests
// see what is ignored and what gets sorted.
JSON manifestJSON() {
    return JSON::parse(R"({
        "applicationVersion": "1.0",
        "resources": [{"type": "text/javascript", "src": "/res/app.js"}, {"type": "text/css", "src": "/res/app.css"}],
        "endpoints": {"uris": {"mapping": "/vwr/mp/"}, "modifiers": {"b": "2", "a": "1"}},
        "bootstrapModule": {"type": "static", "specifier": "app/boot", "version": "1"},
        "preloadModules": [{"type": "static", "specifier": "app/a", "version": "1"}],
        "workers": {"worker": {"type": "static", "specifier": "app/worker", "version": "1"}},
        "extra": true
    })");
}

Manifest manifest() { return manifestJSON().get<Manifest>(); }

// The lines logged without the logger's prefix.
std::vector<std::string> messages(const LogRecorder& recorder) {
    std::vector<std::string> result;
    for (const auto& line : recorder.lines()) {
        // With a start position of 0, rfind can match only at the beginning, so this tests for the
        // prefix. A line shorter than the prefix would make substr below throw.
        EXPECT_EQ(line.rfind(kPrefix, 0), 0u) << line;
        result.push_back(line.substr(kPrefix.size()));
    }
    return result;
}

TEST(ManifestTest, DecodesRequiredMembersAndLeavesOutAbsentOptionals) {
    Manifest decoded = manifest();
    EXPECT_FALSE(decoded.meta);
    EXPECT_FALSE(decoded.nonce);
    JSON encoded = decoded;
    EXPECT_FALSE(encoded.contains("meta"));
    EXPECT_FALSE(encoded.contains("nonce"));
    // Unknown members are accepted when decoding but are not carried over when the manifest is
    // written again.
    EXPECT_FALSE(encoded.contains("extra"));
    EXPECT_EQ(encoded["resources"][0]["src"], "/res/app.js");
    EXPECT_EQ(encoded.get<Manifest>(), decoded);

    JSON empty = manifestJSON();
    // Empty containers are valid for required members, and a null "meta" counts as absent. A null
    // in a required member is an error, as a later test shows.
    empty["workers"] = JSON::object();
    empty["preloadModules"] = JSON::array();
    empty["meta"] = nullptr;
    EXPECT_TRUE(empty.get<Manifest>().workers.empty());
    EXPECT_FALSE(empty.get<Manifest>().meta);
}

TEST(ManifestTest, EveryWriterKeepsTheMembersInTheirFixedOrder) {
    JSON full = manifestJSON();
    // The first tag gives its members in reverse; the expected text has them as httpEquiv, name,
    // content. The second tag shows that absent members are not written as null.
    full["meta"] = JSON::parse(R"([{"content": "c", "name": "n", "httpEquiv": "h"}, {"content": "d"}])");
    full["nonce"] = "N";
    const std::string expected =
        R"({"applicationVersion":"1.0","resources":[{"type":"text/javascript","src":"/res/app.js"},)"
        R"({"type":"text/css","src":"/res/app.css"}],"endpoints":{"uris":{"mapping":"/vwr/mp/"},)"
        R"("modifiers":{"a":"1","b":"2"}},"bootstrapModule":{"type":"static","specifier":"app/boot","version":"1"},)"
        R"("preloadModules":[{"type":"static","specifier":"app/a","version":"1"}],)"
        R"("workers":{"worker":{"type":"static","specifier":"app/worker","version":"1"}},)"
        R"("meta":[{"httpEquiv":"h","name":"n","content":"c"},{"content":"d"}],"nonce":"N"})";
    const auto decoded = full.get<Manifest>();
    EXPECT_EQ(toJSONString(decoded), expected);

    auto pretty = prettyJSONString(decoded).value();
    // Checked before the blanks are removed, because afterwards the two-space indentation can no
    // longer be seen.
    EXPECT_NE(pretty.find("\n  \"applicationVersion\": \"1.0\",\n  \"resources\""), std::string::npos) << pretty;
    std::erase_if(pretty, [](char c) { return c == ' ' || c == '\n'; });  // no text in it holds a blank
    EXPECT_EQ(pretty, expected);

    DuoCacheStore stores(std::make_shared<testing::InMemoryKeyValueStore>("Bootstrap_Cache1"),
                         std::make_shared<testing::InMemoryKeyValueStore>("Bootstrap_Cache2"));
    // The third writer: the text placed in the cache must equal that of toJSONString, byte for
    // byte.
    stores.cacheManifest(decoded, CacheType::staging);
    EXPECT_EQ(stores.value("manifest", CacheType::staging), expected);
}

TEST(ManifestTest, StrictDecodingFailsTheWholeDocument) {
    std::vector<JSON> broken;
    // Each broken document departs from the baseline in a single place, so a missing exception
    // points to one rule.
    JSON noWorkers = manifestJSON();
    noWorkers.erase("workers");
    broken.push_back(noWorkers);
    JSON sourceKey = manifestJSON();
    // Has "source" in place of the required "src".
    sourceKey["resources"][0] = JSON{{"type", "text/javascript"}, {"source", "/a.js"}};
    broken.push_back(sourceKey);
    JSON memberName = manifestJSON();
    // "js" is the short form used in descriptions; the JSON value has to be "text/javascript".
    memberName["resources"][0]["type"] = "js";
    broken.push_back(memberName);
    JSON importType = manifestJSON();
    importType["bootstrapModule"]["type"] = "lazy";
    broken.push_back(importType);
    JSON nullVersion = manifestJSON();
    nullVersion["applicationVersion"] = nullptr;
    broken.push_back(nullVersion);
    JSON metaWithoutContent = manifestJSON();
    metaWithoutContent["meta"] = JSON::array({JSON{{"name", "x"}}});
    broken.push_back(metaWithoutContent);
    for (const auto& json : broken) EXPECT_THROW(json.get<Manifest>(), JSON::exception) << json.dump();
}

TEST(ManifestTest, RequiredBootstrapModulesKeepOrderAndRepeats) {
    Manifest m = manifest();
    ModuleReference a{ModuleReference::ImportType::staticImport, "A", "1"};
    ModuleReference b{ModuleReference::ImportType::staticImport, "B", "1"};
    ModuleReference c{ModuleReference::ImportType::dynamicImport, "C", "1"};
    ModuleReference d{ModuleReference::ImportType::staticImport, "D", "1"};
    m.preloadModules = {a, b};
    m.bootstrapModule = c;
    m.workers = {{"worker", d}};
    // Preload modules come first, then the bootstrap module, then the workers.
    EXPECT_EQ(m.requiredBootstrapModules(), (std::vector<ModuleReference>{a, b, c, d}));
    m.preloadModules = {c};
    // "C" is both preloaded and the bootstrap module, and it is listed twice: nothing is
    // deduplicated.
    EXPECT_EQ(m.requiredBootstrapModules(), (std::vector<ModuleReference>{c, c, d}));
}

TEST(ManifestTest, MetaSanitizingAndContentOverrides) {
    Manifest m = manifest();
    EXPECT_FALSE(m.sanitizedMeta());
    m.nonce = "N0NCE";
    // A nonce alone yields nothing; without meta tags there is no sanitized list.
    EXPECT_FALSE(m.sanitizedMeta());
    m.meta = std::vector<MetaTag>{{"Content-Security-Policy", std::nullopt, "script-src 'nonce-N0NCE' N0NCE"},
                                  {std::nullopt, "viewport", "width=device-width"}};
    auto sanitized = m.sanitizedMeta();
    ASSERT_TRUE(sanitized);
    ASSERT_EQ(sanitized->size(), 2u);
    // The nonce's text is removed wherever it occurs, not only inside 'nonce-...': the second,
    // bare occurrence vanishes too and leaves its preceding blank behind.
    EXPECT_EQ((*sanitized)[0].content, "script-src 'nonce-' ");
    EXPECT_EQ((*sanitized)[0].httpEquiv, "Content-Security-Policy");
    EXPECT_EQ((*sanitized)[1], (*m.meta)[1]);

    MetaTag csp{std::nullopt, std::nullopt,
                "IMG-SRC 'SELF' data:; style-src 'self' x; script-src 'self' y; SCRIPT-SRC 'self' z"};
    // Directive names and 'self' match in any case and come out in lower case. The added source
    // brings its own trailing blank, hence the double spaces. Only the first script-src is
    // extended; the repeated one keeps even its capitals.
    EXPECT_EQ(csp.overriddenContent(),
              "img-src 'self' nativeimage:  data:; style-src 'self' https:  x; "
              "script-src 'self' https:  y; SCRIPT-SRC 'self' z");
    // The description lists name, httpEquiv and content, with "nil" for an absent part, although
    // the initializer takes httpEquiv first.
    EXPECT_EQ(csp.description(), "nil|nil|" + csp.content);
}

TEST(ManifestTest, Descriptions) {
    Manifest m = manifest();
    EXPECT_EQ(m.resources[0].description(), "/res/app.js (js)");
    EXPECT_EQ(m.resources[1].description(), "/res/app.css (css)");
    EXPECT_EQ(m.bootstrapModule.description(), "static-app/boot-1");
    // Each URI ends with a line break and the modifiers follow, sorted and joined by "|". Without
    // modifiers the line break stays.
    EXPECT_EQ(m.endpoints.description(), "mapping:/vwr/mp/\na:1|b:2");
    m.endpoints.modifiers.reset();
    EXPECT_EQ(m.endpoints.description(), "mapping:/vwr/mp/\n");
}

TEST(ManifestComparisonTest, OrderRepetitionNonceAndEmptyMetaAreNoChange) {
    LogRecorder recorder;
    Manifest oldManifest = manifest();
    Manifest newManifest = oldManifest;
    // Reversed and then extended by a repeated element, so a comparison by position or by count
    // would report a difference.
    std::reverse(newManifest.resources.begin(), newManifest.resources.end());
    newManifest.resources.push_back(newManifest.resources[0]);
    newManifest.preloadModules.push_back(newManifest.preloadModules[0]);
    oldManifest.nonce = "one";
    // Each tag embeds its own manifest's nonce. With the nonces taken out, both contents read
    // "script-src 'nonce-'" and count as equal.
    oldManifest.meta = std::vector<MetaTag>{{std::nullopt, "csp", "script-src 'nonce-one'"}};
    newManifest.nonce = "two";
    newManifest.meta = std::vector<MetaTag>{{std::nullopt, "csp", "script-src 'nonce-two'"}};
    EXPECT_TRUE(Manifest::isEqualWithLogging(oldManifest, newManifest));

    Manifest withoutMeta = manifest();
    Manifest withEmptyMeta = manifest();
    withEmptyMeta.meta = std::vector<MetaTag>{};
    EXPECT_TRUE(Manifest::isEqualWithLogging(withoutMeta, withEmptyMeta));
    // Covers both comparisons above: equal manifests log nothing.
    EXPECT_TRUE(recorder.lines().empty());
}

TEST(ManifestComparisonTest, LogsOneGroupPerDifferingSection) {
    struct Case {
        const char* what;
        std::function<void(Manifest&)> change;
        std::vector<std::string> expected;  // workers are a sorted map and each set holds one element here
    };
    // Equal to the baseline's only preload module, so the case below moves a module and adds no
    // new one.
    ModuleReference moved{ModuleReference::ImportType::staticImport, "app/a", "1"};
    const std::vector<Case> cases = {
        {"added script",
         [](Manifest& m) {
             // Resources are reported by element, with "+" for an added one; the unchanged ones
             // are not listed.
             m.resources.push_back({ResourceMetadata::ResourceType::js, "/res/new.js"});
         },
         {"Manifest.resource diff detected.", "+ /res/new.js (js)"}},
        {"version and worker",
         [](Manifest& m) {
             // Two sections differ and both are reported, so the comparison does not stop at the
             // first difference.
             m.applicationVersion = "2.0";
             m.workers["worker"].version = "2";
         },
         {"Manifest.applicationVersion diff: 1.0 -> 2.0", "Manifest.workers diff detected.",
          "worker: static-app/worker-1", "(*) worker: static-app/worker-2"}},
        {"module moved to a worker",
         [moved](Manifest& m) {
             // The removal is logged with "-", but the workers section lists all old entries and
             // then all new ones marked "(*)", even the unchanged one. "second" sorts before
             // "worker".
             m.preloadModules.clear();
             m.workers["second"] = moved;
         },
         {"Manifest.preloadModules diff detected.", "- static-app/a-1", "Manifest.workers diff detected.",
          "worker: static-app/worker-1", "(*) second: static-app/a-1", "(*) worker: static-app/worker-1"}},
        {"modifier value",
         [](Manifest& m) { (*m.endpoints.modifiers)["a"] = "9"; },
         {"Manifest.endpoints diff detected.", "mapping:/vwr/mp/\na:1|b:2", "(*) mapping:/vwr/mp/\na:9|b:2"}},
        {"bootstrap module",
         [](Manifest& m) { m.bootstrapModule.type = ModuleReference::ImportType::dynamicImport; },
         {"Manifest.bootstrapModule diff: static-app/boot-1 -> dynamic-app/boot-1"}},
        {"meta tag",
         [](Manifest& m) {
             // The baseline has no meta, so only the new side has a line to show.
             m.meta = std::vector<MetaTag>{{std::nullopt, "viewport", "w"}};
         },
         {"Manifest.meta diff detected.", "(*) viewport|nil|w"}},
    };
    for (const auto& c : cases) {
        // Created anew for each case, so that lines from one case cannot show up in the next.
        LogRecorder recorder;
        Manifest changed = manifest();
        c.change(changed);
        EXPECT_FALSE(Manifest::isEqualWithLogging(manifest(), changed)) << c.what;
        EXPECT_EQ(messages(recorder), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace corvessa
