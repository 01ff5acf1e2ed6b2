/*
 * Checks the page documents and page references that lead to the offline screens. A document is
 * read from a bundle and decoded, and the entity type is put at one fixed place in its tree; the
 * tests compare that node, or the whole tree when the place does not exist. Temporary bundles
 * replace the shipped documents to try other shapes, missing files and broken content. The
 * recording logger is part of the result: success must leave it empty, and a failure must write a
 * single error line.
 */
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"
#include "Quintarel/Tests/TemporaryBundles.h"
#include "Tessaline/PageReferenceDestination.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quintarel {
namespace {

using kestrimo::FreeJSONObject;
using kestrimo::UVMRoot;
using kestrimo::UVMView;
using platform::foundation::JSON;

// The node at the entity-type slot: the first component of the first component of the root view.
const UVMView& slot(const UVMRoot& root) {
    // Neither step checks that a component list is present, and `at(0)` throws on an empty one, so
    // call this just for documents known to have both levels. The result refers into `root` and
    // must not outlive it.
    return root.view.regions.components->components.at(0).regions.components->components.at(0);
}

class OfflineDocumentsTest : public ::testing::Test {
protected:
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    // Declared after `logger` because its initialiser uses it; members are initialised in order of
    // declaration. These tests run without a cache.
    UEMPageReferenceUtils utils{testing::makePlatformAPI(nullptr, logger)};
};

// The documents that ship in Quintarel's bundle.
TEST_F(OfflineDocumentsTest, ShippedDocumentsPutTheEntityTypeAtTheirListComponent) {
    auto home = utils.getQuintarelUEM();
    auto records = utils.getPackletObjectHomeUEM("Account");
    auto search = utils.getPackletSearchUEM("Contact");
    // Prints the logged messages on failure, as they tell which document could not be read or
    // decoded.
    ASSERT_TRUE(home && records && search) << ::testing::PrintToString(logger->messages());

    EXPECT_EQ(slot(*records).definition, "packlet/recordsList");
    // Compares the whole property object, so a leftover property from the document would fail too.
    EXPECT_EQ(slot(*records).properties, (FreeJSONObject{{"entityType", "Account"}}));
    // Replacing the properties must not drop the node's children: the row template below the list
    // is still needed.
    ASSERT_TRUE(slot(*records).regions.components);
    EXPECT_EQ(slot(*records).regions.components->components.at(0).definition, "rvl/recordRow");
    EXPECT_EQ(slot(*search).definition, "packlet/searchList");
    EXPECT_EQ(slot(*search).properties, (FreeJSONObject{{"entityType", "Contact"}}));

    // The home document takes no entity type, so its top-level components are checked by name and
    // order.
    std::vector<std::string> homeDefinitions;
    for (const auto& node : home->view.regions.components->components) homeDefinitions.push_back(node.definition);
    EXPECT_EQ(homeDefinitions, (std::vector<std::string>{"packlet/status", "packlet/objectList"}));
    EXPECT_TRUE(logger->lines().empty());
}

// Documents of other shapes, written into a temporary Quintarel bundle as the search document.
TEST_F(OfflineDocumentsTest, TheSlotKeepsOnlyEntityTypeAndOtherShapesStayUnchanged) {
    testing::TemporaryBundles bundles;
    // Builds one node as JSON text. `properties` must itself be JSON, and `children` holds
    // ready-made nodes; when it is empty the node gets no component list at all, which differs
    // from an empty list.
    const auto node = [](const std::string& definition, const std::string& properties, const std::string& children) {
        return R"({"definition":")" + definition + R"(","properties":)" + properties + R"(,"regions":)" +
               (children.empty() ? "{}" : R"({"components":{"name":"c","components":[)" + children + "]}}") + "}";
    };
    const auto document = [](const std::string& view) {
        return R"({"target":"mobile","apiName":"packlet_search","id":"1","view":)" + view + "}";
    };
    // Has an old entity type and two further properties, so the test can tell replacing the object
    // from merging into it.
    const auto target = node("packlet/searchList", R"({"searchHint":"Find","pageRef":"x","entityType":"Old"})", "");
    struct Case {
        const char* name;
        std::string view;
        bool substituted;
    };
    // The first row alone has a component inside a component. The others stop short at the root or
    // one level down, through an absent list or an empty one, and must come back unchanged without
    // an error.
    const std::vector<Case> cases{
        {"two levels", node("rvl/layout", "{}", node("rvl/layout", R"({"direction":"column"})", target)), true},
        {"no root components", node("rvl/layout", R"({"a":1})", ""), false},
        {"empty root list", R"({"definition":"rvl/layout","regions":{"components":{"components":[]}}})", false},
        {"no inner components", node("rvl/layout", "{}", node("rvl/layout", "{}", "")), false},
        {"empty inner list",
         node("rvl/layout", "{}", R"({"definition":"x","regions":{"components":{"components":[]}}})"), false},
    };
    for (const auto& [name, view, substituted] : cases) {
        // Each case overwrites the same file, so the document has to be read anew on each call and
        // not remembered from the last one.
        bundles.write(bundles.ownFolder() / "packlet_search.json", document(view));
        // The expected value takes the same trip through decoding and encoding, so anything
        // decoding adds or leaves out does not look like a change.
        const auto asDecoded = UVMRoot::decode(document(view)).toJSON();
        auto root = utils.getPackletSearchUEM("Account");
        ASSERT_TRUE(root) << name;
        if (substituted) {
            EXPECT_EQ(slot(*root).properties, (FreeJSONObject{{"entityType", "Account"}})) << name;
        } else {
            EXPECT_EQ(root->toJSON(), asDecoded) << name;
        }
    }
    EXPECT_TRUE(logger->lines().empty());
}

TEST_F(OfflineDocumentsTest, AMissingOrUndecodableDocumentLogsItsLineOnceAndGivesNothing) {
    testing::TemporaryBundles bundles;
    struct Case {
        const char* file;
        const char* content;  // nullptr: no file
        std::string expectedLine;
    };
    // The first three rows have no file and name it in their line. The others have a file that
    // cannot be decoded: one lacks its view, one is not JSON and one is an array. The line also
    // names the method called, so each method needs both kinds of row.
    const std::vector<Case> cases{
        {"packlet_search.json", nullptr,
         "getPackletSearchUEM(entityType:), Error requesting UEM data for packlet_search.json"},
        {"packlet_records_list.json", nullptr,
         "getPackletObjectHomeUEM(entityType:), Error requesting UEM data for packlet_records_list.json"},
        {"offline_packlet.json", nullptr, "getQuintarelUEM(), Error requesting UEM data for offline_packlet.json"},
        {"packlet_search.json", R"({"target":"t","apiName":"a","id":"1"})",
         "getPackletSearchUEM(entityType:), Error decoding UEM data"},
        {"packlet_records_list.json", "not json", "getPackletObjectHomeUEM(entityType:), Error decoding UEM data"},
        {"offline_packlet.json", "[]", "getQuintarelUEM(), Error decoding UEM data"},
    };
    for (const auto& [file, content, expectedLine] : cases) {
        // Clears away a file written by an earlier row; removing one that does not exist is no
        // error.
        std::filesystem::remove(bundles.ownFolder() / file);
        if (content) bundles.write(bundles.ownFolder() / file, content);
        logger->clear();
        const std::string name = file;
        // The file name decides which method is under test, since each method reads its own
        // document.
        const auto root = name == "packlet_search.json"         ? utils.getPackletSearchUEM("Account")
                          : name == "packlet_records_list.json" ? utils.getPackletObjectHomeUEM("Account")
                                                                : utils.getQuintarelUEM();
        EXPECT_FALSE(root) << expectedLine;
        // Comparing the full list proves that there is one line and no more, at error level.
        EXPECT_EQ(logger->lines(), (std::vector<testsupport::RecordingLogger::Line>{
                                       {expectedLine, tessaline::LogLevel::error}}));
    }
}

TEST_F(OfflineDocumentsTest, PageReferencesDecodeBackToTheirTypesAndAttributes) {
    const auto pageReferenceOf = [](const tessaline::AnyDestination& destination) {
        const auto* page = destination.as<tessaline::PageReferenceDestination>();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a lambda that returns a value.
        // The checks below therefore guard against a null `page` themselves.
        EXPECT_TRUE(page);
        EXPECT_FALSE(page && page->org());
        EXPECT_FALSE(page && page->original());
        // An absent state becomes null here, which differs from the empty object expected below,
        // so a reference without a state fails.
        return page ? JSON{{"type", page->pageReference().type()},
                           {"attributes", page->pageReference().attributes()},
                           {"state", page->pageReference().state().value_or(JSON())}}
                    : JSON();
    };
    EXPECT_EQ(pageReferenceOf(utils.quintarelPageReferenceDestination()),
              JSON::parse(R"({"type":"native__packletHome","attributes":{},"state":{}})"));
    EXPECT_EQ(pageReferenceOf(utils.packletObjectHomeDestination("Account", "Accounts")),
              JSON::parse(R"({"type":"native__packletObjectHome",
                              "attributes":{"objectType":"Account","labelPlural":"Accounts"},"state":{}})"));
    // The quotes in the type name have to be escaped in the string. Parsing it back checks that
    // and makes the comparison independent of key order.
    const auto search = utils.packletSearchPageReferenceString("Work \"Order\"");
    ASSERT_TRUE(search);
    EXPECT_EQ(JSON::parse(*search),
              JSON::parse(R"({"type":"native__packletSearch","attributes":{"objectType":"Work \"Order\""},"state":{}})"));
    // The byte \xff cannot occur in UTF-8, so the reference cannot be written as JSON; the caller
    // gets nothing instead of an exception.
    EXPECT_FALSE(utils.packletSearchPageReferenceString("bad \xff text"));
}

}  // namespace
}  // namespace quintarel
