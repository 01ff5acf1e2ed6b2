/*
 * Tests a wrapper that stands in front of another navigator. For each destination it translates
 * records and object homes into page references, forwards the result, logs an interaction event
 * and, for suitable records, sends a query that marks the record as viewed. Recording doubles take
 * the place of the inner navigator, instrumentation and network, and the last test sends the query
 * to a test server instead. Instrumentation and network are optional, and forwarding works without
 * them.
 */
#include "Wendrith/Classes/NavigatorWrapper.h"
#include "Wendrith/Tests/ShellServer.h"
#include "Wendrith/Tests/ShellTestSupport.h"

#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Link.h"
#include "Tessaline/ObjectHome.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/QuickAction.h"
#include "Tessaline/Record.h"
#include "Tessaline/Velmora.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/Navigation/RecordingNavigation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendrith {
namespace {

using platform::foundation::JSON;

class NavigatorWrapperTest : public ::testing::Test {
protected:
    NavigatorWrapperTest() {
        wrapper->instrumentation = instrumentation;
        wrapper->network = network;
    }

    // The page reference the navigator received last.
    JSON received() const {
        // An empty JSON value stands for both no visit and a visit without a page reference, so a
        // comparison then fails with a readable message and nothing empty is dereferenced.
        const auto visits = navigation->visits();
        return visits.empty() || !visits.back().pageReference ? JSON() : *visits.back().pageReference;
    }

    // Declared before wrapper, whose initializer takes it.
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::ScriptedNetwork> network = std::make_shared<testsupport::ScriptedNetwork>();
    std::shared_ptr<NavigatorWrapper> wrapper = std::make_shared<NavigatorWrapper>(navigation);
};

// A record with a type becomes a "view" quick action and an object home a "create" one; without a
// type, the record keeps the plain record page form. Quotes and backslashes go into the page
// reference unescaped, because escaping belongs to the query alone.
TEST_F(NavigatorWrapperTest, RecordsAndObjectHomesBecomeQuickActions) {
    const struct {
        const char* name;
        tessaline::AnyDestination destination;
        JSON expected;
        // Just one case expects a query. The type stands in the query text outside quotes, so a
        // value that is no API name is still translated and forwarded but sends nothing, as does a
        // record with no type.
        size_t requests;
    } cases[] = {
        {"record with a type", tessaline::Record("001'\"\\x", "Account", std::nullopt, {}),
         {{"type", "standard__quickAction"},
          {"attributes", {{"actionName", "Account.view"}}},
          {"state", {{"recordId", "001'\"\\x"}, {"objectApiName", "Account"}}}},
         1},
        {"record without a type", tessaline::Record("001", std::nullopt, std::nullopt, {}),
         {{"type", "standard__recordPage"}, {"attributes", {{"recordId", "001"}, {"actionName", "view"}}}},
         0},
        {"object home", tessaline::ObjectHome("Case", std::nullopt, {}),
         {{"type", "standard__quickAction"},
          {"attributes", {{"actionName", "Case.create"}}},
          {"state", {{"objectApiName", "Case"}}}},
         0},
        {"type that is no API name", tessaline::Record("001", "Acc\"ount x", std::nullopt, {}),
         {{"type", "standard__quickAction"},
          {"attributes", {{"actionName", "Acc\"ount x.view"}}},
          {"state", {{"recordId", "001"}, {"objectApiName", "Acc\"ount x"}}}},
         0},
        {"toast, unchanged", testing::pageDestination(R"({"type":"native__displayToast","attributes":{"title":"t","variant":"info"}})"),
         {{"type", "native__displayToast"}, {"attributes", {{"title", "t"}, {"variant", "info"}}}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one network double, so the count is taken as a difference.
        const auto before = network->requests().size();
        // Passes replace as true, so the check below proves that the flag is forwarded and not
        // left at its default.
        wrapper->go(*c.destination, true);
        EXPECT_EQ(received(), c.expected);
        EXPECT_TRUE(navigation->visits().back().replace);
        EXPECT_EQ(network->requests().size() - before, c.requests);
        EXPECT_FALSE(navigation->visits().back().destination->original());
    }
}

// The event describes the destination after translation, so a typed record is logged as its quick
// action. A QuickAction passed in directly is logged under its own action name, with the target's
// id in qaRecord.
TEST_F(NavigatorWrapperTest, EventAttributesFollowTheKindTheNavigatorReceived) {
    const auto target = tessaline::Record("500", "Case", std::nullopt, {});
    const struct {
        const char* name;
        tessaline::AnyDestination destination;
        // Absent values appear as empty strings, as in the record without a type, the quick action
        // without a target and the page reference whose action name is not given. A page reference
        // without state logs an empty object, yet the event itself is still sent.
        JSON attributes;
    } cases[] = {
        {"record with a type, as its quick action",
         tessaline::Record("001", "Account", std::nullopt, {}),
         {{"type", "standard__quickAction"}, {"actionName", "Account.view"}, {"objectApiName", "Account"},
          {"recordId", "001"}}},
        {"record without a type", tessaline::Record("001", std::nullopt, std::nullopt, {}),
         {{"type", ""}, {"recordId", "001"}}},
        {"link", tessaline::Link(platform::foundation::URL::fromString("https://example.com/a?b=1").value(), std::nullopt, {}),
         {{"url", "https://example.com/a?b=1"}, {"type", "standard__webPage"}}},
        {"velmora", tessaline::Velmora("c__page", JSON::object(), std::nullopt, std::nullopt, {}), {{"type", "c__page"}}},
        {"quick action with a target",
         tessaline::QuickAction("Case.Close", JSON{{"label", "Close"}}, target, std::nullopt, {}),
         {{"type", "Case.Close"}, {"attributes", {{"label", "Close"}}}, {"qaRecord", "500"}}},
        {"quick action without a target", tessaline::QuickAction("New", JSON::object(), std::nullopt, std::nullopt, {}),
         {{"type", "New"}, {"attributes", JSON::object()}, {"qaRecord", ""}}},
        {"page reference with state",
         testing::pageDestination(R"({"type":"standard__quickAction","attributes":{},"state":{"recordId":"9"}})"),
         {{"type", "standard__quickAction"}, {"actionName", ""}, {"objectApiName", ""}, {"recordId", "9"}}},
        {"page reference without state", testing::pageDestination(R"({"type":"native__displayToast","attributes":{}})"), JSON::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wrapper->go(*c.destination);
        // Events pile up over the cases, so the newest is the one to check. The assertion guards
        // back() on an empty list.
        const auto events = instrumentation->events();
        ASSERT_FALSE(events.empty());
        const auto& event = events.back();
        EXPECT_EQ(event.name, "Navigation Interaction");
        EXPECT_EQ(event.schemaType, tessaline::InstrumentationEvent::SchemaType::interaction);
        EXPECT_EQ(event.attributes, c.attributes);
        ASSERT_TRUE(event.page);
        EXPECT_EQ(event.page->context, "native");
        // One check for several optional fields: if any of them is set, the expectation fails.
        EXPECT_FALSE(event.page->entity || event.page->attributes || event.eventType || event.perfTime);
    }
}

// The message does not stop the request: the table of translations above expects the same kind of
// toast to be forwarded unchanged.
TEST_F(NavigatorWrapperTest, AnUnknownDestinationIsReportedOnStandardOutput) {
    ::testing::internal::CaptureStdout();
    wrapper->go(*testing::pageDestination(R"({"type":"native__displayToast","attributes":{"title":"t"}})"));
    const auto output = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(output.rfind("XSDK NavigationAPI did not handle destination: ", 0), 0u) << output;
    EXPECT_NE(output.find("native__displayToast"), std::string::npos);
}

// The bare wrapper shares the recording navigation but is given neither of the other doubles. The
// record is still translated, and open() hands back the inner navigator's answer unchanged.
TEST_F(NavigatorWrapperTest, WithoutInstrumentationOrNetworkItOnlyTranslatesAndForwards) {
    auto bare = std::make_shared<NavigatorWrapper>(navigation);
    bare->go(tessaline::Record("001", "Account", std::nullopt, {}));
    EXPECT_EQ(received()["type"], "standard__quickAction");
    EXPECT_TRUE(network->requests().empty());
    EXPECT_TRUE(instrumentation->events().empty());
    navigation->setOpenResult(tessaline::App::OpenResult::store);
    EXPECT_EQ(bare->open(tessaline::App(platform::foundation::URL::fromString("app://x").value(), std::nullopt)),
              tessaline::App::OpenResult::store);
}

TEST(NavigatorWrapperServerTest, TheRecordViewedQueryReachesTheServerWithTheIdEscaped) {
    testing::ShellServer shell;
    auto navigation = std::make_shared<testsupport::RecordingNavigation>();
    NavigatorWrapper wrapper(navigation);
    wrapper.network = shell.network;
    wrapper.go(tessaline::Record("a'b\\c", "Account", std::nullopt, {}));
    // Waits for the query to arrive, since the request travels to the server separately from the
    // call to go().
    const auto requests = shell.waitForRequests(std::string(NavigatorWrapper::QUERY_API), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // Inside the quoted id, a quote and a backslash each gain a backslash: a'b\c arrives as
    // a\'b\\c. Without this the quote would end the string early and break the query.
    EXPECT_EQ(requests[0].queryValue("q"), "SELECT id FROM Account WHERE Id = 'a\\'b\\\\c' FOR VIEW");
    // The request is also built directly, because settings such as the timeout stay on the client
    // and cannot be read from what the server received. It can be empty, so it is asserted before
    // use.
    const auto request = NavigatorWrapper::createMRUUpdateRequest(tessaline::Record("1", "Account", std::nullopt, {}));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->baseRequest.timeoutInterval(), 60.0);
    EXPECT_FALSE(request->requiresAuthentication);
    EXPECT_TRUE(request->shouldRefreshOn403);
}

}  // namespace
}  // namespace wendrith
