/*
 * Reads priming records page by page through the pager, over the SDK's network stack against a
 * local test server, and checks both the merged model and the requests the server logged. The
 * fixture starts the server and signs in before each test; put() then sets the server's records or
 * failure mode through the same network the pager uses. readAll turns the pager's callback into a
 * blocking call. The last test needs no server: it passes no network, or one that answers with
 * nothing.
 */
#include "Quintarel/Classes/Network/NetworkErrors.h"
#include "Quintarel/Classes/Network/PackletPager.h"
#include "Quintarel/Classes/Network/PackletRequestExecutor.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"

#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Foundation/ErrorCode.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace quintarel {
namespace {

constexpr const char* kNewPath = "/services/data/v56.0/connect/packlet/priming-records";
constexpr const char* kOldPath = "/services/data/v55.0/ui-api/priming-records";

struct PagerOutcome {
    std::shared_ptr<PackletModel> model;
    platform::foundation::ErrorPtr error;
};

// The promise keeps the answer whether the completion runs before read() returns, as with
// SilentNetwork, or later on another thread. It accepts one value, so a second completion would
// throw in set_value.
PagerOutcome readAll(std::shared_ptr<tessaline::Network> network) {
    std::promise<PagerOutcome> promise;
    PackletPager::read(std::move(network), [&promise](auto model, auto error) {
        promise.set_value(PagerOutcome{std::move(model), std::move(error)});
    });
    auto future = promise.get_future();
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) throw std::runtime_error("no answer");
    return future.get();
}

std::size_t recordCount(const PackletModel& model) {
    std::size_t count = 0;
    for (const std::string& type : model.objectTypes()) {
        // The optional is read without a check because the type names come from the same model.
        count += PackletModel::allRecordRepresentations(&model.primingRecords(), type)->size();
    }
    return count;
}

class PackletPagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        testsupport::signInToServer(server, accounts, "priming-token", "005P", "00DP");
    }
    void TearDown() override {
        server.stop();
        testsupport::clearServerTrust();
    }

    // Blocks until the server has answered, so the setting is in force before the next read. The
    // assertion leaves put() itself; the calling test goes on after a failure.
    void put(const std::string& path, const std::string& body) {
        platform::foundation::URLRequest request(platform::foundation::URL::fromString(server.url(path)).value());
        request.setHTTPMethod("PUT");
        request.setHTTPBody(body);
        request.setValue("application/json", "Content-Type");
        std::promise<bool> done;
        network->sendRequest(tessaline::NetRequest(request),
                             [&done](auto data, auto error, auto) { done.set_value(data && !error); });
        ASSERT_TRUE(done.get_future().get()) << path;
    }

    // A request without the parameter gives nothing, which is how the first page is recognised;
    // the others follow in the order the server logged them.
    std::vector<std::optional<std::string>> tokensAsked(const std::string& path) const {
        std::vector<std::optional<std::string>> tokens;
        for (const auto& request : server.requests(path)) tokens.push_back(request.queryValue("relayToken"));
        return tokens;
    }

    // Declaration order matters: restAPI is built from accounts and network from restAPI, and
    // destruction runs the other way round.
    testsupport::PlatformServer server;
    outside::quorvanesdk::QVUserAccountManager accounts;
    outside::quorvanesdk::QVRestAPI restAPI{accounts};
    std::shared_ptr<tessaline::Network> network =
        std::make_shared<outside::tessalineimplementation::NetworkProvider>(restAPI);
};

TEST_F(PackletPagingTest, ReadsEveryPageInTokenOrderAndMergesThem) {
    // 120 + 30 + 5 = 155 records at 50 a page make four pages, hence one request without a token
    // and three with one.
    put("/test/priming/records", R"({"types":{"Account":120,"Contact":30,"Lead":5},"pageSize":50})");
    const PagerOutcome outcome = readAll(network);
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(recordCount(*outcome.model), 155u);
    EXPECT_EQ(outcome.model->objectTypes(), (std::vector<std::string>{"Account", "Contact", "Lead"}));
    // The merged model keeps the first page's token, the one that asked for the second page, and
    // not that of the last page read.
    EXPECT_EQ(outcome.model->relayToken(), "page=1&x+#");
    EXPECT_EQ(tokensAsked(kNewPath), (std::vector<std::optional<std::string>>{
                                         std::nullopt, "page=1&x+#", "page=2&x+#", "page=3&x+#"}));
    // The raw query shows that the token's "=", "&", "+" and "#" travel percent-encoded as one
    // value.
    EXPECT_EQ(server.requests(kNewPath)[1].query, "relayToken=page%3D1%26x%2B%23");
    EXPECT_TRUE(server.requests(kOldPath).empty());
}

TEST_F(PackletPagingTest, FailuresEndTheRead) {
    struct Case {
        std::string mode;
        std::size_t newRequests;
        std::size_t oldRequests;
        std::optional<int> errorCode;  // the network error's code; nothing: QuintarelError.unknown or success
        bool unknown;
    };
    // 120 records at 50 a page make three pages. In the notFound mode each page is asked for at
    // the new path and then at the old one, three requests each. A 404 from both ends the read
    // after one page. A 500 on the second page is final without trying the old path, and a bad
    // stamp or a repeated token ends the read there with the unknown error.
    const std::vector<Case> cases = {
        {"notFound", 3, 3, std::nullopt, false},
        {"missing", 1, 1, 404, false},
        {"failingPage", 2, 0, 500, false},
        {"badStamp", 2, 0, std::nullopt, true},
        {"repeatedToken", 2, 0, std::nullopt, true},
    };
    put("/test/priming/records", R"({"types":{"Account":100,"Contact":20},"pageSize":50})");
    for (const Case& c : cases) {
        // The log spans the whole test, so it is emptied for the counts to belong to one mode.
        server.clearRequests();
        put("/test/priming/mode/" + c.mode, "");
        const PagerOutcome outcome = readAll(network);
        EXPECT_EQ(server.requests(kNewPath).size(), c.newRequests) << c.mode;
        EXPECT_EQ(server.requests(kOldPath).size(), c.oldRequests) << c.mode;
        if (!c.errorCode && !c.unknown) {
            ASSERT_TRUE(outcome.model) << c.mode;
            EXPECT_EQ(recordCount(*outcome.model), 120u);
            // The old path is asked with the same tokens in the same order as the new one.
            EXPECT_EQ(tokensAsked(kOldPath), tokensAsked(kNewPath));
            continue;
        }
        ASSERT_TRUE(outcome.error) << c.mode;
        EXPECT_FALSE(outcome.model);
        if (c.errorCode) {
            EXPECT_EQ(platform::foundation::errorCode(*outcome.error), c.errorCode) << c.mode;
        }
        if (c.unknown) {
            const auto* error = dynamic_cast<const QuintarelError*>(outcome.error.get());
            ASSERT_TRUE(error) << c.mode;
            EXPECT_EQ(*error, QuintarelError::unknown());
        }
    }
}

// A network that answers every request with neither a body nor an error.
class SilentNetwork : public tessaline::Network {
public:
    void sendRequest(const tessaline::NetRequest&, SendRequestCompletion completion) override {
        completion(std::nullopt, nullptr, std::nullopt);
    }
    void performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion completion) override {
        completion(std::nullopt, nullptr);
    }
};

// The two failures differ in kind: a missing network gives QuintarelError::unknown, an answer
// without body or error gives a NetworkErrors value.
TEST(PackletPagerTest, NoNetworkAndNoAnswerFail) {
    const PagerOutcome withoutNetwork = readAll(nullptr);
    ASSERT_TRUE(dynamic_cast<const QuintarelError*>(withoutNetwork.error.get()));
    EXPECT_EQ(dynamic_cast<const QuintarelError&>(*withoutNetwork.error), QuintarelError::unknown());
    const PagerOutcome silent = readAll(std::make_shared<SilentNetwork>());
    EXPECT_TRUE(dynamic_cast<const NetworkErrors*>(silent.error.get()));
}

}  // namespace
}  // namespace quintarel
