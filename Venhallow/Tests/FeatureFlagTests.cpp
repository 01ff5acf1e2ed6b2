/*
 * Pins down the rules of a single flag without a manager: how its value is decided, how a data
 * source finds a boolean in a JSON document, and how flags are decoded and encoded. Resolving a
 * key path gives true, false or undecided; a refresh stores that result in the matching sources,
 * and the effective value is then worked out from the override, the sources and the default. Most
 * rules are given as tables of cases, so a new rule usually means a new row.
 */
#include "Platform/Foundation/JSON.h"
#include "Venhallow/FeatureFlag.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace venhallow {
namespace {

using platform::foundation::JSON;

// Makes one source for each entry in values, all with the same name and path, because only their
// values matter to the result.
FeatureFlag flagWith(std::vector<std::optional<bool>> values, std::optional<Algorithm> algorithm, bool defaultValue,
                     std::optional<bool> override = std::nullopt) {
    std::vector<DataSource> sources;
    for (auto value : values) sources.emplace_back("Tollvar", "gates/x", value);
    return FeatureFlag("Flag", "Release", std::move(sources), defaultValue, algorithm, override);
}

// An override wins over everything, and a flag without sources gives its default under either
// algorithm. OR skips undecided sources: {none, false} gives false although the default is true,
// and only {none, none} falls back to the default. AND gives the default when the rest are true
// but one is undecided. With no algorithm, {false, none} and a default of true gives true, where
// OR would give false. Most decided cases have the opposite default, so that a wrong fallback
// shows.
TEST(FeatureFlagTest, EffectiveValueFollowsOverrideThenAlgorithmThenDefault) {
    const auto none = std::nullopt;
    struct Case {
        std::vector<std::optional<bool>> values;
        std::optional<Algorithm> algorithm;
        bool defaultValue;
        std::optional<bool> override;
        bool expected;
    } cases[] = {
        {{}, Algorithm::or_, true, none, true},
        {{}, Algorithm::and_, false, none, false},
        {{true, true}, Algorithm::and_, true, false, false},
        {{}, none, false, true, true},
        {{none, false}, Algorithm::or_, true, none, false},
        {{false, true}, Algorithm::or_, false, none, true},
        {{none, none}, Algorithm::or_, true, none, true},
        {{true, none}, Algorithm::and_, false, none, false},
        {{true, none}, Algorithm::and_, true, none, true},
        {{true, false}, Algorithm::and_, true, none, false},
        {{true, true}, Algorithm::and_, false, none, true},
        {{true, false}, Algorithm::custom, true, none, false},
        {{true, true}, Algorithm::custom, false, none, true},
        {{true, none}, none, true, none, true},
        {{false, none}, none, true, none, true},
        {{true, true}, none, false, none, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto flag = flagWith(c.values, c.algorithm, c.defaultValue, c.override);
        EXPECT_EQ(flag.effectiveValue(), c.expected) << "case " << i;
        EXPECT_EQ(flag.description(), std::string("Flag = ") + (c.expected ? "true" : "false")) << "case " << i;
    }
}

// Strings count in upper or lower case but are not trimmed, so " true" stays undecided, and of the
// numbers tried only 1 and 0 count. A boolean met before the path ends decides at once: "a/b" on
// {"a": true} gives true. An object, an array or null at the end of the path decides nothing.
TEST(FeatureFlagTest, ResolveReadsBooleansStringsAndNestedObjects) {
    struct Case {
        std::string keyPath;
        const char* json;
        std::optional<bool> expected;
    } cases[] = {
        {"a/b", R"({"a": {"b": "TRUE"}})", true},
        {"a/b", R"({"a": {"b": "False"}})", false},
        {"a/b", R"({"a": {"b": "yes"}})", std::nullopt},
        {"a/b", R"({"a": {"b": " true"}})", std::nullopt},
        {"a/b", R"({"a": true})", true},
        {"a/b", R"({"a": {"c": true}})", std::nullopt},
        {"a/b", R"({})", std::nullopt},
        {"a", R"({"a": {"b": true}})", std::nullopt},
        {"a", R"({"a": [true]})", std::nullopt},
        {"a", R"({"a": null})", std::nullopt},
        {"a", R"({"a": 1})", true},
        {"a", R"({"a": 0})", false},
        {"a", R"({"a": 2})", std::nullopt},
        {"", R"({"": false})", false},
        {"a/b/c", R"({"a": {"b": {"c": false}}})", false},
    };
    for (const auto& c : cases) {
        DataSource source("S", c.keyPath, std::nullopt);
        EXPECT_EQ(DataSource::resolve(source.keyPathComponents(), JSON::parse(c.json)), c.expected)
            << c.keyPath << " in " << c.json;
    }
    // No components at all is not the same as an empty key path, which has one empty component and
    // does find the key "".
    EXPECT_EQ(DataSource::resolve({}, JSON::parse(R"({"": true})")), std::nullopt);
}

// The three sources share a path, so only the name can tell them apart, and "tollvar" shows that
// upper and lower case matter. Both refreshes start from the same flag, whose first source is
// true.
TEST(FeatureFlagTest, RefreshTouchesOnlyMatchingSourcesAndKeepsValueWhenUndecided) {
    FeatureFlag flag("F", "Release",
                     {DataSource("Tollvar", "gates/a", true), DataSource("Other", "gates/a", std::nullopt),
                      DataSource("tollvar", "gates/a", std::nullopt)},
                     false, Algorithm::or_, std::nullopt);
    auto missing = flag.refreshed("Tollvar", JSON::parse(R"({"gates": {}})"));
    EXPECT_EQ(missing.dataSources[0].value, true);

    auto refreshed = flag.refreshed("Tollvar", JSON::parse(R"({"gates": {"a": false}})"));
    EXPECT_EQ(refreshed.dataSources[0].value, false);
    EXPECT_EQ(refreshed.dataSources[1].value, std::nullopt);
    EXPECT_EQ(refreshed.dataSources[2].value, std::nullopt);
    EXPECT_EQ(refreshed.dataSources[0].keyPath, "gates/a");
}

TEST(FeatureFlagTest, EqualityAndHashUseTheNameOnly) {
    FeatureFlag a("Same", "DevMode", {}, true, Algorithm::or_, true);
    FeatureFlag b("Same", "Release", {DataSource("x", "y", false)}, false, std::nullopt, std::nullopt);
    EXPECT_EQ(a, b);
    // Equal flags must have equal hashes, or the unordered set below could keep both.
    EXPECT_EQ(std::hash<FeatureFlag>{}(a), std::hash<FeatureFlag>{}(b));
    EXPECT_EQ((std::unordered_set<FeatureFlag>{a, b}).size(), 1u);
}

TEST(FeatureFlagTest, DecodesDocumentAndRoundTripsOptionalFields) {
    auto flags = decodeFeatureFlags(R"([
        {"name": "A", "scope": "Release", "dataSources": [], "defaultValue": true, "extra": 1},
        {"name": "B", "scope": "DevMode", "defaultValue": false, "dataSourceAlgorithm": "custom",
         "developerOverride": null,
         "dataSources": [{"name": "Tollvar", "keyPath": "g/b", "value": true}, {"name": "T", "keyPath": "k", "value": null}]}
    ])");
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].dataSourceAlgorithm, std::nullopt);
    EXPECT_EQ(flags[1].dataSourceAlgorithm, Algorithm::custom);
    EXPECT_EQ(flags[1].developerOverride, std::nullopt);
    EXPECT_EQ(flags[1].dataSources[0].value, true);
    EXPECT_EQ(flags[1].dataSources[1].value, std::nullopt);

    // Fields without a value are left out when writing, not written as null, though null is
    // accepted when reading.
    auto written = JSON::parse(encodeFeatureFlag(flags[1]));
    EXPECT_FALSE(written.contains("developerOverride"));
    EXPECT_FALSE(written["dataSources"][1].contains("value"));
    EXPECT_EQ(written["dataSourceAlgorithm"], "custom");
    auto back = decodeFeatureFlag(written.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dataSources, flags[1].dataSources);
    EXPECT_EQ(back->scope, "DevMode");
}

// The decoder is stricter than the reading of data sources: "and" in lower case is no algorithm,
// the string "true" is no default, and 1 is no override, although a source would take it as true.
// One bad element, such as the 3 after a good flag, rejects the whole list.
TEST(FeatureFlagTest, AnyBadFlagFailsTheWholeDocument) {
    const char* documents[] = {
        R"([{"name": "A", "scope": "S", "dataSources": [], "defaultValue": true, "dataSourceAlgorithm": "and"}])",
        R"([{"name": "A", "scope": "S", "dataSources": [], "defaultValue": "true"}])",
        R"([{"name": "A", "scope": "S", "defaultValue": true}])",
        R"([{"name": "A", "scope": "S", "dataSources": [{"name": "T"}], "defaultValue": true}])",
        R"([{"name": "A", "scope": "S", "dataSources": [], "defaultValue": true, "developerOverride": 1}])",
        R"([{"name": "A", "scope": "S", "dataSources": [], "defaultValue": true}, 3])",
        R"({"name": "A", "scope": "S", "dataSources": [], "defaultValue": true})",
        R"(not json)",
    };
    for (const char* document : documents) {
        EXPECT_THROW(decodeFeatureFlags(document), FeatureFlagDecodingError) << document;
    }
}

}  // namespace
}  // namespace venhallow
