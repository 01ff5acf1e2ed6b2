/*
 * Exercises the traffic inspector on its own, then fed by the REST client against a local test
 * server, and last the list view that draws its records. A record is kept only while recording is
 * on, when the ignore rule does not match it, and when the epoch passed with it is still current.
 * Callers therefore take the epoch when a request starts and hand it back when the request ends.
 * The REST client test uses the process-wide shared inspector and trust anchor, so it clears the
 * one and resets the other itself.
 */
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Outside/QuorvaneSDK/QVTrafficListView.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace outside::quorvanesdk {
namespace {

using platform::foundation::Result;
using platform::foundation::URL;
using namespace std::chrono_literals;

// A successful GET that runs from time 1 to 2, sends 0 bytes and receives 10; only the URL differs
// between records, so tests tell them apart by it.
QVTrafficRecord request(std::string url) { return QVTrafficRecord{"GET", std::move(url), 200, 1, 2, 0, 10}; }

TEST(QVTrafficInspectorTest, KeepsNothingUntilStartedAndHonoursTheIgnoreRuleAcrossStops) {
    QVTrafficInspector inspector;
    // The epoch passed is the current one, so only the missing start can explain why the record is
    // dropped.
    inspector.record(request("https://h/a"), inspector.epoch());
    EXPECT_TRUE(inspector.records().empty());

    inspector.start();
    inspector.setIgnoreRule(
        [](const QVTrafficRecord& record) { return record.url.find("/skip") != std::string::npos; });
    inspector.record(request("https://h/skip/me"), inspector.epoch());
    inspector.record(request("https://h/b"), inspector.epoch());
    inspector.stop();
    inspector.record(request("https://h/c"), inspector.epoch());
    // Starting again neither empties the records nor drops the ignore rule: /b is still there, and
    // /skip/again is still refused.
    inspector.start();
    inspector.record(request("https://h/skip/again"), inspector.epoch());
    // A null rule means nothing is ignored, so the next /skip URL is kept.
    inspector.setIgnoreRule(nullptr);
    inspector.record(request("https://h/skip/now"), inspector.epoch());

    ASSERT_EQ(inspector.records().size(), 2u);
    EXPECT_EQ(inspector.records()[0].url, "https://h/b");
    EXPECT_EQ(inspector.records()[1].url, "https://h/skip/now");
    // A request under way when the inspector is cleared leaves no record when it ends.
    const auto sentBefore = inspector.epoch();
    // Clearing moves the epoch on but leaves recording on. The record carrying the older epoch is
    // then refused, while one with a fresh epoch is kept.
    inspector.clear();
    EXPECT_TRUE(inspector.records().empty());
    EXPECT_TRUE(inspector.isRecording());
    inspector.record(request("https://h/sent-before"), sentBefore);
    inspector.record(request("https://h/sent-after"), inspector.epoch());
    ASSERT_EQ(inspector.records().size(), 1u);
    EXPECT_EQ(inspector.records()[0].url, "https://h/sent-after");
}

TEST(QVTrafficInspectorTest, KeepsTheNewestRecordsWithinItsBound) {
    QVTrafficInspector inspector;
    inspector.start();
    // Three more than the bound are recorded, so /0, /1 and /2 are pushed out and /3 becomes the
    // oldest one left.
    for (std::size_t index = 0; index < QVTrafficInspector::kMaxRecords + 3; ++index) {
        inspector.record(request("https://h/" + std::to_string(index)), inspector.epoch());
    }
    const auto records = inspector.records();
    ASSERT_EQ(records.size(), QVTrafficInspector::kMaxRecords);
    EXPECT_EQ(records.front().url, "https://h/3");
}

TEST(QVTrafficInspectorTest, TheRestClientFeedsItWithoutTokenOrBody) {
    testsupport::PlatformServer server;
    server.start();
    QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
    QVUserAccountManager accounts;
    accounts.setCurrentUser(std::make_shared<QVUserAccount>(
        "005A", "00DA",
        std::make_shared<QVOAuthCredentials>(
            QVOAuthCredentials::Endpoints{URL::fromString(server.baseURL()), std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt},
            "secret-token")));
    QVRestAPI client(accounts);
    // The client reports to the shared inspector, so earlier records are cleared first to make the
    // count of one below meaningful.
    auto& inspector = QVTrafficInspector::shared();
    inspector.clear();
    inspector.start();

    // The server has no handler for this path, which gives the 404 expected below; a failed status
    // is recorded like any other.
    auto post = QVRestRequest::requestWithMethod(QVRestMethod::POST, "/services/data/v58.0/missing");
    post.setCustomRequestBodyData("password=hunter2", "application/x-www-form-urlencoded");
    std::promise<void> done;
    client.send(post, [&](Result<RestResponse>) { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    inspector.stop();
    QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);

    const auto records = inspector.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].url, server.url("/services/data/v58.0/missing"));
    EXPECT_EQ(records[0].statusCode, 404);
    // The body shows up only as its length, 16 bytes here, not as text.
    EXPECT_EQ(records[0].requestBytes, std::string("password=hunter2").size());
    EXPECT_LE(records[0].startTime, records[0].endTime);
    for (const auto& field : {records[0].method, records[0].url}) {
        EXPECT_EQ(field.find("secret-token"), std::string::npos);
        EXPECT_EQ(field.find("hunter2"), std::string::npos);
    }
    inspector.clear();
}

TEST(QVTrafficListViewTest, ShowsNewestFirstOrSaysThereIsNothing) {
    platform::ui::testing::ApplicationScope scope;
    platform::declarative::Host empty(
        platform::declarative::component<QVTrafficListView>(std::vector<QVTrafficRecord>{}));
    empty.render();
    platform::declarative::Driver emptyDriver(empty, scope.clock());
    EXPECT_NO_THROW(emptyDriver.findText("No requests recorded"));

    // No status stands for a request that got no response, shown as "POST failed"; times 10 and 15
    // give the 5 ms looked for below.
    QVTrafficRecord failed{"POST", "https://h/second", std::nullopt, 10, 15, 3, 0};
    platform::declarative::Host host(
        platform::declarative::component<QVTrafficListView>(std::vector{request("https://h/first"), failed}));
    host.render();
    platform::declarative::Driver driver(host, scope.clock());
    const auto text = driver.text(driver.root());
    // The records go in oldest first, so the later one standing earlier in the text shows that the
    // view reverses them.
    EXPECT_LT(text.find("https://h/second"), text.find("https://h/first"));
    EXPECT_NE(text.find("POST failed"), std::string::npos);
    EXPECT_NE(text.find("5 ms, 3 B sent, 0 B received"), std::string::npos);
}

}  // namespace
}  // namespace outside::quorvanesdk
