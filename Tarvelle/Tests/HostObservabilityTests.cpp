/*
 * Checks how plugin events become observability records, how a session is found for a signed-in
 * user, and what the test harness app says about itself and its transport. The plugin tests drive
 * the instrumentation against an in-memory session and read back its events and activities, while
 * a shared transaction map lets the context provider see the transactions that were started. The
 * log, main bundle, device info, reachability and registered sessions are process-wide, so the
 * fixtures clear, reset or restore what their tests touch.
 */
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/SchemaData.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Status.pb.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UUID.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/MyO11yChildContextProvider.h"
#include "Tarvelle/Sources/PluginO11yInstrumentation.h"
#include "Tarvelle/Sources/TestHarnessInstrumentationApp.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace tarvelle {
namespace {

namespace o11y = outside::observability;
namespace sdk = outside::quorvanesdk;
using platform::foundation::JSON;
using tessaline::InstrumentationEvent;
using SchemaType = InstrumentationEvent::SchemaType;

// The constructor takes the attributes before the type; here they come after it, so that most
// calls can leave them out. The arguments these tests do not vary are passed as nullopt.
InstrumentationEvent event(std::string name, SchemaType type, std::optional<JSON> attributes = std::nullopt,
                           std::optional<InstrumentationEvent::PerfTime> perfTime = std::nullopt) {
    return InstrumentationEvent(std::move(name), std::move(attributes), type, std::nullopt, std::move(perfTime),
                                std::nullopt, std::nullopt, std::nullopt);
}

// Both ids have defaults, so a plain account() is complete enough for a user key to be built from
// it.
std::shared_ptr<sdk::QVUserAccount> account(std::string userId = "005A", std::string orgId = "00DA") {
    return std::make_shared<sdk::QVUserAccount>(
        std::move(userId), std::move(orgId),
        std::make_shared<sdk::QVOAuthCredentials>(sdk::QVOAuthCredentials::Endpoints{}, std::nullopt));
}

std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& entry : AppLogger::logger()->entries()) lines.push_back(entry.message);
    return lines;
}

// Matches a substring, so a test can pin the stable part of a message and leave out what follows,
// such as an activity's description. An older entry matches too, which is why the log is cleared
// between tests.
bool logged(const std::string& part) {
    for (const auto& line : logLines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

class PluginInstrumentationTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }

    std::shared_ptr<o11y::InMemoryInstrumentedSession> session = o11y::InMemoryInstrumentedSession::make();
    // The instrumentation writes to this map and the context provider reads from it, so both must
    // get the same object. It and the session are declared first because the initialisers below
    // use them.
    std::shared_ptr<TransactionMap> transactions = std::make_shared<TransactionMap>();
    PluginO11yInstrumentation instrumentation{"Wendrith-Nolvaren", session, transactions};
    MyO11yChildContextProvider contexts{transactions};
};

TEST_F(PluginInstrumentationTest, EventsGoBySchemaType) {
    // An interaction becomes a single event and starts no activity.
    instrumentation.logEvent(event("tapped", SchemaType::interaction, JSON{{"row", 3}}));
    ASSERT_EQ(session->events().size(), 1u);
    EXPECT_TRUE(session->activities().empty());
    const auto schemaData = session->events()[0].schemaData;
    EXPECT_EQ(schemaData["@type"], "outside.observability.Qv_OfflineApp_Event");
    EXPECT_EQ(schemaData["message"], "tapped");
    // The attributes travel as compact JSON text in one string, not as a nested object.
    EXPECT_EQ(schemaData["details"], R"({"row":3})");

    // Without a transaction, a page view or perf event becomes an activity of its own: no parent,
    // and already stopped when logEvent returns.
    for (const auto type : {SchemaType::pageView, SchemaType::perf}) {
        instrumentation.logEvent(event("shown", type));
        const auto record = session->activities().back();
        EXPECT_EQ(record.name, "shown");
        EXPECT_FALSE(record.parent);
        EXPECT_TRUE(record.stopped);
        EXPECT_EQ(record.steps[0].detail["message"], "shown");
        EXPECT_EQ(record.steps[0].detail["details"], "");
    }

    // An error object's description replaces the event's name as the message, so "Disk full" wins
    // over "failed". When "error" is a plain string there is no description to take, and the name
    // "failed plainly" is kept.
    instrumentation.logEvent(event("failed", SchemaType::error, JSON{{"error", {{"description", "Disk full"}}}}));
    instrumentation.logEvent(event("failed plainly", SchemaType::error, JSON{{"error", "not an error"}}));
    const auto events = session->events();
    // One interaction and two errors; the page view and perf events above added nothing here.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].schemaData["@type"], "outside.observability.Qv_Instrumentation_Error");
    EXPECT_EQ(events[1].schemaData["message"], "Disk full");
    EXPECT_EQ(events[2].schemaData["message"], "failed plainly");
    EXPECT_TRUE(logged(
        "[Tarvelle/PluginO11yInstrumentation] LogEvent called with event InstrumentationEvent(name: \"tapped\""));
}

TEST_F(PluginInstrumentationTest, TransactionsParentTheirEventsAndKeepTheirContextAfterStopping) {
    // The same name is used twice on purpose: only the returned id tells two transactions apart.
    const auto first = instrumentation.startTransaction(event("load", SchemaType::perf));
    const auto second = instrumentation.startTransaction(event("load", SchemaType::perf));
    EXPECT_NE(first, second);
    EXPECT_EQ(platform::foundation::UUID::fromString(first)->uuidString(), first);  // upper-case UUID text

    instrumentation.logEvent(event("step", SchemaType::perf), first);
    // Taken before the stop, so that the lookup after it can be compared with the same context.
    const auto root = contexts.context(first);
    ASSERT_TRUE(root);
    // The last activity is the step, the third after the two transactions' own.
    ASSERT_TRUE(session->activities().back().parent);
    EXPECT_EQ(*session->activities().back().parent, *root);

    instrumentation.stopTransaction(first);
    // Stopping ends the activity but leaves its context in the map, so the id can still be
    // resolved afterwards. An id that was never started gives no context.
    EXPECT_EQ(contexts.context(first), root);
    EXPECT_TRUE(session->activities()[0].stopped);
    EXPECT_FALSE(contexts.context("unknown"));
    EXPECT_TRUE(logged("Transaction " + first + " created for load: Activity"));
    EXPECT_TRUE(logged("Transaction " + first + " stoppped for nil: Activity"));

    // The closing event's times apply to the transaction's activity: of the pair 1500 and 2000,
    // the first becomes its start time.
    instrumentation.stopTransaction(second, event("done", SchemaType::perf, std::nullopt, {{1500, 2000}}));
    EXPECT_EQ(session->activities()[1].startTime, 1500.0);
    EXPECT_TRUE(logged("Transaction " + second + " stoppped for done: "));
}

TEST_F(PluginInstrumentationTest, UnknownTransactionIdsAreLoggedAndEventsStillRecorded) {
    // Stopping an unknown id, with or without a closing event, only logs; the message says "nil"
    // where there is no event to name.
    instrumentation.stopTransaction("missing");
    instrumentation.stopTransaction("missing", event("closing", SchemaType::perf));
    instrumentation.logEvent(event("orphan", SchemaType::pageView), std::string("missing"));
    EXPECT_TRUE(logged("[Tarvelle/PluginO11yInstrumentation] No transaction found for missing for nil"));
    EXPECT_TRUE(logged("No transaction found for missing for closing"));
    EXPECT_TRUE(logged("No transaction found for missing for orphan"));
    // The two stops left no activity. The orphan event did, but without a parent, so a wrong id
    // costs the link and not the record.
    ASSERT_EQ(session->activities().size(), 1u);
    EXPECT_FALSE(session->activities()[0].parent);
}

TEST_F(PluginInstrumentationTest, SchemaDataIsAttachedInsteadOfTheOfflineEvent) {
    o11y::Qv_OfflineApp_Status status;
    status.set_status_message("fresh");
    // A message under "schemaData" is attached under its own type, in place of the offline event
    // that would carry message and details.
    instrumentation.logEvent(event("load", SchemaType::perf, JSON{{"schemaData", o11y::schemaDataJSON(status)}}));
    const auto steps = session->activities().back().steps;
    EXPECT_EQ(steps[0].detail["@type"], "outside.observability.Qv_OfflineApp_Status");
    // Protobuf's JSON form turns the field status_message into statusMessage.
    EXPECT_EQ(steps[0].detail["statusMessage"], "fresh");
    EXPECT_TRUE(logged("schemaData = "));
}

TEST_F(PluginInstrumentationTest, AttributesThatAreNotJSONLeaveTheDetailsEmpty) {
    // The array is valid JSON but not an object, and NaN has no JSON form; both are rejected as
    // invalid. The byte FF is not valid UTF-8, which shows only when the text is written, hence
    // the other message.
    const std::pair<JSON, const char*> cases[] = {
        {JSON::array({1, 2}), "Invalid JSON in event "},
        {JSON{{"when", std::nan("")}}, "Invalid JSON in event "},
        {JSON{{"name", "\xFF"}}, "JSONSerialization failed for event "},
    };
    for (const auto& [attributes, message] : cases) {
        // The first two cases expect the same message, so without this the second could pass on
        // the first one's line.
        AppLogger::logger()->clear();
        instrumentation.logEvent(event("odd", SchemaType::interaction, attributes));
        EXPECT_EQ(session->events().back().schemaData["details"], "");
        // Replaces invalid bytes, because a default dump would throw on the third case while
        // describing its failure.
        EXPECT_TRUE(logged(message)) << attributes.dump(-1, ' ', false, JSON::error_handler_t::replace);
        EXPECT_EQ(logLines().back().substr(logLines().back().size() - 2), "!!");
    }
}

class ChildContextProviderTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }
    void TearDown() override {
        // Registered sessions outlive the fixture; one left behind would break the check that a
        // key without a session gives nothing.
        if (key) o11y::VelmoraInstrumentation::removeSession(*key);
    }

    std::shared_ptr<sdk::QVUserAccount> user = account();
    // Must equal the key the provider builds for the same user, or the session registered under it
    // would not be found. It is built from `user`, which is therefore declared first.
    std::optional<std::string> key = sdk::QVKeyForUserAndScope(user, 2);
    MyO11yChildContextProvider provider{std::make_shared<TransactionMap>()};

    bastrove::Z1User z1User() const {
        bastrove::Z1User signedIn;
        signedIn.basekitUserAccount = user;
        return signedIn;
    }
};

TEST_F(ChildContextProviderTest, GivesInstrumentationOnlyWithAKeyAndARegisteredSession) {
    // A user without an account yields no key: the answer is null and exactly one line is logged.
    EXPECT_EQ(provider.instrumentation("Hestrand", bastrove::Z1User{}), nullptr);
    EXPECT_EQ(logLines(), std::vector<std::string>{"[Tarvelle/PluginO11yInstrumentation] Could not build user key."});

    AppLogger::logger()->clear();
    // The key can be built now but no session is registered under it; that also gives null, this
    // time silently.
    EXPECT_EQ(provider.instrumentation("Hestrand", z1User()), nullptr);
    EXPECT_TRUE(logLines().empty());

    o11y::VelmoraInstrumentation::registerSession(*key, o11y::InMemoryInstrumentedSession::make());
    auto instrumentation = provider.instrumentation("Hestrand", z1User());
    ASSERT_NE(instrumentation, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<PluginO11yInstrumentation>(instrumentation)->pluginName(), "Hestrand");
}

// A transport that answers every upload with 202.
class AnsweringDelegate : public skelmira::InstrumentationNetworkDelegate {
public:
    // Completes before it returns, so a test can check the outcome right after sending, without a
    // loop.
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const o11y::InstrumentationContext>,
                     o11y::InstrumentationProvider::SendCompletion completion) override {
        completion(std::nullopt, platform::foundation::HTTPURLResponse(request.url(), 202, {}), nullptr);
    }
};

class InstrumentationAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::foundation::Bundle::main()->bundlePath();
        platform::foundation::Bundle::setMain(root.path());
    }
    void TearDown() override {
        platform::foundation::Bundle::setMain(previous);
        sdk::QVDeviceInfo::reset();
        sdk::QVSDKReachability::setCurrentStatus(sdk::QVSDKNetworkStatus::reachableViaWiFi);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the bundle is set again.
    void writeInfo(const std::string& json) { std::ofstream(root.path() / "Info.json") << json; }

    testsupport::TemporaryDataRoot root{"o11yapp"};
    std::filesystem::path previous;
    std::shared_ptr<AnsweringDelegate> delegate = std::make_shared<AnsweringDelegate>();
    TestHarnessInstrumentationApp app{*platform::foundation::URL::fromString("https://org.example/"), delegate};
};

TEST_F(InstrumentationAppTest, AnswersFromTheBundleAndTheDevice) {
    // With no Info.json the name falls back to a fixed one, and the version keeps its parentheses
    // around an empty build number.
    EXPECT_EQ(app.appName(), "VWC Offline Test Harness");
    EXPECT_EQ(app.appVersion(), "()");
    EXPECT_EQ(app.appExperience(), "TestHarness");
    EXPECT_FALSE(app.appPayload());
    EXPECT_EQ(app.baseURL().absoluteString(), "https://org.example/");

    writeInfo(R"({"CFBundleDisplayName": "Harness", "CFBundleShortVersionString": "2.1", "CFBundleVersion": "7"})");
    // The path is unchanged; setting it again makes the answers below come from the file just
    // written.
    platform::foundation::Bundle::setMain(root.path());
    EXPECT_EQ(app.appName(), "Harness");
    EXPECT_EQ(app.appVersion(), "2.1(7)");

    // A display name that is not a string counts as missing, and a missing short version leaves
    // only the build: "(7)".
    writeInfo(R"({"CFBundleDisplayName": 5, "CFBundleVersion": "7"})");
    platform::foundation::Bundle::setMain(root.path());
    EXPECT_EQ(app.appName(), "VWC Offline Test Harness");
    EXPECT_EQ(app.appVersion(), "(7)");

    sdk::QVDeviceInfo::setPlatform("linux-aarch64");
    EXPECT_EQ(app.deviceModel(), "linux-aarch64");
    sdk::QVDeviceInfo::setPlatform(std::nullopt);
    EXPECT_EQ(app.deviceModel(), "Linux");
}

TEST_F(InstrumentationAppTest, ConnectionTypeFollowsReachability) {
    // Pins the raw numbers of the connection types, not just their names.
    const std::pair<sdk::QVSDKNetworkStatus, int> cases[] = {
        {sdk::QVSDKNetworkStatus::reachableViaWiFi, 1},
        {sdk::QVSDKNetworkStatus::reachableViaWWAN, 0},
        {sdk::QVSDKNetworkStatus::notReachable, 2},
    };
    for (const auto& [status, raw] : cases) {
        sdk::QVSDKReachability::setCurrentStatus(status);
        EXPECT_EQ(static_cast<int>(app.connectionType()), raw);
    }
}

TEST_F(InstrumentationAppTest, UploadsGoThroughTheDelegateAndFailOnceItIsGone) {
    const platform::foundation::URLRequest request(*platform::foundation::URL::fromString("https://org.example/up"));
    int calls = 0;
    std::optional<int> status;
    app.sendRequest(request, nullptr, [&](auto, auto response, auto error) {
        ++calls;
        EXPECT_FALSE(error);
        status = response->statusCode();
    });
    EXPECT_EQ(status, 202);

    // Drops the last owner: the app does not keep its delegate alive. The next request must still
    // complete, once, with an error in place of a response.
    delegate.reset();
    platform::foundation::ErrorPtr failure;
    app.sendRequest(request, nullptr, [&](auto, auto response, auto error) {
        ++calls;
        EXPECT_FALSE(response);
        failure = error;
    });
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(failure);
    EXPECT_NE(dynamic_cast<const TestHarnessInstrumentationApp::TransportGoneError*>(failure.get()), nullptr);
}

TEST_F(InstrumentationAppTest, StoresComeFromTheSDKPerId) {
    auto store = app.store("o11y-session");
    // The value comes first and the key second. A store asked for again under the same id sees the
    // value; one under another id does not.
    store->setValue("v", "k");
    EXPECT_EQ(app.store("o11y-session")->value("k"), "v");
    EXPECT_FALSE(app.store("other")->value("k"));
}

}  // namespace
}  // namespace tarvelle
