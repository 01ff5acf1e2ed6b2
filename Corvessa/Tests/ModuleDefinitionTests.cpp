/*
 * Exercises the conversion of module definitions and bundles to and from JSON, the equality and
 * hashing of definitions, and the texts of module manager errors. The decoding tests begin with
 * the valid object from definitionJSON() and change one thing in it, so a failure points at that
 * change. No state is shared between the tests.
 */
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Module/BundledModules.h"
#include "Corvessa/Module/ModuleDefinition.h"
#include "Corvessa/Module/ModuleManagerError.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace corvessa {
namespace {

using platform::foundation::JSON;

// Leaves out "dependencies", so callers decide its state, and carries an "unknown" key that
// decoding must tolerate and encoding must drop.
JSON definitionJSON() {
    return JSON::parse(R"json({"specifier":"app/main","version":"3","format":"amd","minified":false,
                               "code":"define()","unknown":1})json");
}

TEST(ModuleDefinitionTest, AbsentAndEmptyDependenciesDiffer) {
    auto absent = definitionJSON().get<ModuleDefinition>();
    EXPECT_FALSE(absent.dependencies);
    EXPECT_FALSE(JSON(absent).contains("dependencies"));
    EXPECT_FALSE(JSON(absent).contains("unknown"));

    JSON withEmpty = definitionJSON();
    withEmpty["dependencies"] = JSON::array();
    auto empty = withEmpty.get<ModuleDefinition>();
    ASSERT_TRUE(empty.dependencies);
    EXPECT_TRUE(empty.dependencies->empty());
    // Equality has to tell "no list given" from "a list with nothing in it"; an explicit null,
    // checked next, counts as the former.
    EXPECT_NE(absent, empty);

    JSON withNull = definitionJSON();
    withNull["dependencies"] = nullptr;
    EXPECT_EQ(withNull.get<ModuleDefinition>(), absent);

    JSON withDeps = definitionJSON();
    withDeps["dependencies"] = JSON::parse(R"([{"type":"dynamic","specifier":"lib","version":"1"}])");
    auto decoded = withDeps.get<ModuleDefinition>();
    // Goes through text, so encoding and decoding must agree on the nested references too.
    EXPECT_EQ(JSON::parse(toJSONString(decoded)).get<ModuleDefinition>(), decoded);
}

TEST(ModuleDefinitionTest, StrictDecoding) {
    std::vector<JSON> broken;
    for (const char* key : {"specifier", "version", "format", "minified", "code"}) {
        JSON json = definitionJSON();
        json.erase(key);
        broken.push_back(json);
    }
    // Kept in a variable because the bundle check further down needs one module that cannot be
    // decoded.
    JSON es6 = definitionJSON();
    es6["format"] = "es6";
    broken.push_back(es6);
    JSON stringFlag = definitionJSON();
    stringFlag["minified"] = "true";
    broken.push_back(stringFlag);
    JSON badReference = definitionJSON();
    badReference["dependencies"] = JSON::parse(R"([{"type":"static","specifier":"lib"}])");
    broken.push_back(badReference);
    // The dumped JSON in the failure message shows which variant was wrongly accepted.
    for (const auto& json : broken) EXPECT_THROW(json.get<ModuleDefinition>(), JSON::exception) << json.dump();

    // One bad module fails the whole bundle; the good one beside it is not returned alone.
    JSON bundle{{"modules", JSON::array({definitionJSON(), es6})}};
    EXPECT_THROW(bundle.get<BundledModules>(), JSON::exception);
    // Two identical modules stay two here: a bundle keeps duplicates, unlike the set in the next
    // test.
    bundle["modules"] = JSON::array({definitionJSON(), definitionJSON()});
    EXPECT_EQ(bundle.get<BundledModules>().modules.size(), 2u);
    JSON emptyBundle{{"modules", JSON::array()}};
    EXPECT_TRUE(emptyBundle.get<BundledModules>().modules.empty());
}

TEST(ModuleDefinitionTest, SetsDropExactDuplicatesOnly) {
    auto a = definitionJSON().get<ModuleDefinition>();
    auto b = a;
    b.code = "define(function(){})";
    // b differs from a in its code alone, so {a, a, b} leaves two elements only if the code takes
    // part in equality.
    std::unordered_set<ModuleDefinition> set{a, a, b};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ModuleManagerErrorTest, DescriptionsAndCaseNames) {
    using Code = ModuleManagerError::Code;
    ModuleManagerError invalidMapping(Code::invalidMappingURL);
    EXPECT_EQ(invalidMapping.description(), "Mapping URL is invalid!");
    EXPECT_EQ(invalidMapping.caseName(), "invalidMappingURL");
    EXPECT_EQ(ModuleManagerError(Code::failedJSONStringConversion).description(), "Conversion to JSON string failed!");
    EXPECT_EQ(ModuleManagerError(Code::emptyModuleSpecifier).description(), "Module specifier is empty!");
    EXPECT_EQ(ModuleManagerError(Code::emptyModuleSpecifier).caseName(), "emptyModuleSpecifer");
    EXPECT_EQ(invalidMapping, ModuleManagerError(Code::invalidMappingURL));
    EXPECT_FALSE(invalidMapping == ModuleManagerError(Code::invalidModuleURL));
}

}  // namespace
}  // namespace corvessa
