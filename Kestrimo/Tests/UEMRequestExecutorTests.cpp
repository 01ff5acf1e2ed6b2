/*
 * Checks the two steps by which UEMRequestExecutor gets a static resource: a query that turns a
 * name into a record id, and a download of the body under that id. The first two tests examine the
 * built requests without sending them. The others run against a scripted network and check how
 * answers turn into a value, noUEMFound or noData. Their callbacks store the result in a local
 * that is read right after the call, so the scripted network has to answer before the call
 * returns.
 */
#include "Kestrimo/Service/UEMRequestExecutor.h"

#include "Kestrimo/Tests/LayoutTestSupport.h"
#include "Platform/Foundation/URL.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"

#include <gtest/gtest.h>

namespace kestrimo {
namespace {

using platform::foundation::Data;
using platform::foundation::GenericError;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URLComponents;
using testing::kestrimoKind;
using testing::kQueryPath;
using testsupport::ScriptedNetwork;
using Kind = KestrimoError::Kind;

// Returns the query text as the server would see it after URL decoding. Exactly one item is
// expected, because an unescaped "&" in a name would split the query in two.
std::string queryValue(const tessaline::NetRequest& request) {
    auto components = URLComponents::fromURL(request.baseRequest.url()).value();
    EXPECT_EQ(components.queryItems.size(), 1u);
    return components.queryItems.at(0).value.value_or("");
}

TEST(UEMRequestExecutorTest, QueryNamesTheResourceUpToTheFirstDotAsAnEscapedLiteral) {
    // The name ends at the first dot, so "tabbar.uem.json" becomes 'tabbar' and ".hidden" becomes
    // an empty name. Quotes and backslashes each get a backslash in front, which keeps them inside
    // the literal. The last case holds characters with a meaning in URLs: its "%20" must come back
    // as those three characters, not as a blank.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"TabBar", "SELECT Id FROM StaticResource WHERE Name = 'TabBar'"},
        {"tabbar.uem.json", "SELECT Id FROM StaticResource WHERE Name = 'tabbar'"},
        {".hidden", "SELECT Id FROM StaticResource WHERE Name = ''"},
        {"O'Brien' OR Name != '", R"(SELECT Id FROM StaticResource WHERE Name = 'O\'Brien\' OR Name != \'')"},
        {"back\\slash", R"(SELECT Id FROM StaticResource WHERE Name = 'back\\slash')"},
        {"a&q=b#c+d%20e f", "SELECT Id FROM StaticResource WHERE Name = 'a&q=b#c+d%20e f'"},
    };
    for (const auto& [name, query] : cases) {
        EXPECT_EQ(UEMRequestExecutor::xoqlQueryForName(name), query) << name;
        const auto request = UEMRequestExecutor::createQueryNetRequest(name).value();
        EXPECT_EQ(request.baseRequest.url().percentEncodedPath(), kQueryPath);
        // The same text is compared again after a round trip through the URL, which checks the URL
        // encoding apart from the literal's escaping.
        EXPECT_EQ(queryValue(request), query) << name;
    }
}

TEST(UEMRequestExecutorTest, RequestsAreBareGetsThatLeaveAuthenticationToTheTransport) {
    const auto query = UEMRequestExecutor::createQueryNetRequest("Home").value();
    // Each of these characters would otherwise end or split the path segment, so the id
    // "081/x?y#z%" has to become "081%2Fx%3Fy%23z%25".
    const auto body = UEMRequestExecutor::createResourceNetRequest("081/x?y#z%").value();
    EXPECT_EQ(body.baseRequest.url().absoluteString(),
              "/services/data/v56.0/kobjects/StaticResource/081%2Fx%3Fy%23z%25/body");
    for (const auto& request : {query, body}) {
        EXPECT_EQ(request.baseRequest.httpMethod(), "GET");
        EXPECT_TRUE(request.baseRequest.allHTTPHeaderFields().empty());
        EXPECT_FALSE(request.baseRequest.httpBody().has_value());
        EXPECT_EQ(request.baseRequest.timeoutInterval(), 60.0);
        // The field stays unset, not false, which leaves the decision to the transport.
        EXPECT_FALSE(request.requiresAuthentication.has_value());
        EXPECT_TRUE(request.shouldRefreshOn403);
    }
}

TEST(UEMRequestExecutorTest, ResourceIdComesFromTheFirstRecordOrFailsByTheAnswerShape) {
    struct Case {
        std::optional<Data> answer;
        std::optional<std::string> id;
        std::optional<Kind> error;
    };
    // A list of record objects whose first entry offers no text Id, or which is empty, gives
    // noUEMFound; a numeric Id such as 81 is not converted. An answer of another shape, one that
    // is not JSON, or no answer at all gives noData. With two records the first wins, so 081A is
    // returned.
    const std::vector<Case> cases{
        {R"({"records": [{"Id": "081A"}, {"Id": "081B"}]})", "081A", std::nullopt},
        {R"({"records": []})", std::nullopt, Kind::noUEMFound},
        {R"({"records": [{"Id": 81}]})", std::nullopt, Kind::noUEMFound},
        {R"({"records": [{"Name": "x"}]})", std::nullopt, Kind::noUEMFound},
        {R"({"totalSize": 0})", std::nullopt, Kind::noData},
        {R"({"records": [1]})", std::nullopt, Kind::noData},
        {R"({"records": {}})", std::nullopt, Kind::noData},
        {R"([{"records": []}])", std::nullopt, Kind::noData},
        {"<html>", std::nullopt, Kind::noData},
        {std::nullopt, std::nullopt, Kind::noData},
    };
    for (const auto& testCase : cases) {
        auto network = std::make_shared<ScriptedNetwork>();
        // The transport error is passed only when there are no bytes; the executor must turn it
        // into noData.
        network->answer(kQueryPath, testCase.answer, testCase.answer ? nullptr : makeError(GenericError("offline")));
        std::optional<Result<std::string>> outcome;
        UEMRequestExecutor::getResourceId("Home", network,
                                          [&](Result<std::string> result) { outcome.emplace(result); });
        ASSERT_TRUE(outcome.has_value());
        if (testCase.id) {
            EXPECT_EQ(outcome->value(), *testCase.id);
        } else {
            EXPECT_EQ(kestrimoKind(outcome->error()), testCase.error) << testCase.answer.value_or("(none)");
        }
    }
}

TEST(UEMRequestExecutorTest, BodyBytesPassUnchangedAndMissingBytesAreNoData) {
    auto network = std::make_shared<ScriptedNetwork>();
    const std::string path = "/services/data/v56.0/kobjects/StaticResource/081A/body";
    // Bytes and an error arrive together, and the bytes win. They are not inspected at this level,
    // so even an error body passes through and is left to the caller's decoding.
    network->answer(path, R"([{"errorCode": "NOT_FOUND"}])", makeError(GenericError("status 404")));
    std::optional<Result<Data>> outcome;
    UEMRequestExecutor::getUEM("081A", network, [&](Result<Data> result) { outcome.emplace(result); });
    EXPECT_EQ(outcome->value(), R"([{"errorCode": "NOT_FOUND"}])");

    network->answer(path, std::nullopt, makeError(GenericError("connection reset")));
    // Clearing the outcome keeps the last check from reading the first call's result.
    outcome.reset();
    UEMRequestExecutor::getUEM("081A", network, [&](Result<Data> result) { outcome.emplace(result); });
    EXPECT_EQ(kestrimoKind(outcome->error()), Kind::noData);
}

}  // namespace
}  // namespace kestrimo
