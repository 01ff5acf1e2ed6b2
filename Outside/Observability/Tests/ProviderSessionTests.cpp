/*
 * Runs a registered session from recording to upload against a provider that parses and keeps each
 * uploaded body. The fixture registers a fresh session for each test, and the tests then switch
 * uploads on, publish and look at the JSON that came through. The last two tests need no provider:
 * they check directly on the in-memory session how errors are recorded and how an activity
 * describes itself.
 */
#include "Outside/Observability/ProviderInstrumentedSession.h"
#include "Outside/Observability/Schemas/Qv_Instrumentation_Error.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Event.pb.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <vector>

namespace outside::observability {
namespace {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::JSON;
using platform::foundation::URL;
using platform::foundation::URLRequest;

// Answers every upload at once with `status`, or with `error` when one is set.
class FakeProvider : public InstrumentationProvider {
public:
    URL baseURL() const override { return *URL::fromString("https://o11y.example/"); }
    std::string appName() const override { return "Harness"; }
    std::string appVersion() const override { return "2.1(7)"; }
    std::optional<AppPayload> appPayload() const override { return std::nullopt; }
    std::string deviceModel() const override { return "linux-x86_64"; }
    std::string appExperience() const override { return "TestHarness"; }
    std::shared_ptr<ObservabilityStore> store(const std::string&) override {
        throw platform::foundation::GenericError("no store");
    }
    void sendRequest(const URLRequest& request, std::shared_ptr<const InstrumentationContext>,
                     SendCompletion completion) override {
        // Kept before the outcome is chosen, so refused uploads are counted in bodies as well.
        bodies.push_back(JSON::parse(request.httpBody().value_or("")));
        if (error) {
            completion(std::nullopt, std::nullopt, error);
            return;
        }
        completion(Data("{}"), HTTPURLResponse(request.url(), status, {}), nullptr);
    }
    ConnectionType connectionType() const override { return ConnectionType::wifi; }

    std::vector<JSON> bodies;
    int status = 200;
    ErrorPtr error;
};

// Keeps apart the three answers of publish: uploaded, nothing sent, and failed. called tells
// "nothing sent" from a completion that never ran, as uploaded is false in both.
struct Outcome {
    bool called = false;
    bool uploaded = false;
    ErrorPtr error;
};

// Returns a finished outcome only because FakeProvider answers inside sendRequest. With a provider
// that answered later, the lambda would write to a local that no longer exists.
Outcome publish(ProviderInstrumentedSession& session) {
    Outcome outcome;
    session.telemetryPublisher()->publish([&](platform::foundation::Result<bool> result) {
        outcome.called = true;
        if (result.isSuccess()) {
            outcome.uploaded = result.value();
        } else {
            outcome.error = result.error();
        }
    });
    return outcome;
}

class ProviderSessionTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    // Declared after provider because members are initialised in order and this initialiser uses
    // it.
    std::shared_ptr<ProviderInstrumentedSession> session = VelmoraInstrumentation::registerSession("key", provider);

    // Sessions are looked up by key through static functions, so one left behind would still be
    // registered when the next test starts.
    void TearDown() override { VelmoraInstrumentation::removeSession("key"); }
};

TEST_F(ProviderSessionTest, RegistrationMakesTheSessionFindableUntilRemoved) {
    EXPECT_EQ(VelmoraInstrumentation::session("key"), session);
    // TearDown removes the same key again, so removing a key that is no longer registered has to
    // be harmless.
    VelmoraInstrumentation::removeSession("key");
    EXPECT_EQ(VelmoraInstrumentation::session("key"), nullptr);
    EXPECT_THROW(VelmoraInstrumentation::registerSession("", provider), std::invalid_argument);
    EXPECT_THROW(VelmoraInstrumentation::registerSession("other", std::shared_ptr<InstrumentationProvider>()),
                 std::invalid_argument);
    // The rejected registration must leave no entry behind under its key.
    EXPECT_EQ(VelmoraInstrumentation::session("other"), nullptr);
}

TEST_F(ProviderSessionTest, PublishesNothingUntilTheSettingIsOnThenOnlyWhatIsNew) {
    // Recorded while uploads are still off, to show that the setting holds back sending and not
    // recording.
    auto activity = session->instrumentation("Plugin")->startActivity("load", {});
    activity->setStartTime(1500.0);
    activity->stop();

    auto off = publish(*session);
    // Even when nothing is sent the completion must run, and the untouched bodies show that the
    // provider was never asked.
    EXPECT_TRUE(off.called);
    EXPECT_FALSE(off.uploaded);
    EXPECT_TRUE(provider->bodies.empty());

    session->setUploadsEnabled(true);
    auto first = publish(*session);
    // The activity refused a moment ago is sent now, because the earlier publish returned without
    // moving the uploaded mark.
    EXPECT_TRUE(first.uploaded);
    ASSERT_EQ(provider->bodies.size(), 1u);
    const auto& batch = provider->bodies[0];
    EXPECT_EQ(batch["app"]["version"], "2.1(7)");
    // The connection type travels as its number, and wifi is expected to be 1.
    EXPECT_EQ(batch["app"]["connectionType"], 1);
    ASSERT_EQ(batch["activities"].size(), 1u);
    EXPECT_EQ(batch["activities"][0]["name"], "load");
    EXPECT_EQ(batch["activities"][0]["startTime"], 1500.0);

    // The first upload moved the activity mark from 0 to 1, which equals the number recorded, so
    // this call stops before the provider.
    EXPECT_FALSE(publish(*session).uploaded);  // nothing new
    EXPECT_EQ(provider->bodies.size(), 1u);
}

TEST_F(ProviderSessionTest, AFailedUploadKeepsItsRecordsForTheNextPublish) {
    session->setUploadsEnabled(true);
    session->instrumentation("Plugin")->recordError("boom", {});
    // A 503 reaches the uploader as a response without an error, so it is the uploader that turns
    // it into a failure.
    provider->status = 503;
    auto refused = publish(*session);
    EXPECT_TRUE(refused.called);
    ASSERT_TRUE(refused.error);
    EXPECT_NE(dynamic_cast<const ObservabilityUploader::UploadError*>(refused.error.get()), nullptr);

    provider->status = 200;
    EXPECT_TRUE(publish(*session).uploaded);
    // Two bodies, the refused one and the accepted one. The second holds the event exactly once,
    // since the mark had stayed at 0 events.
    ASSERT_EQ(provider->bodies.size(), 2u);
    EXPECT_EQ(provider->bodies[1]["events"].size(), 1u);
    EXPECT_EQ(provider->bodies[1]["events"][0]["schemaData"]["message"], "boom");
}

// Both forms of recordError, by text and by error object, must give the same kind of event, with
// the error's description as the message.
TEST(InstrumentationErrorTest, ErrorsAreRecordedAsErrorSchemaEvents) {
    auto session = InMemoryInstrumentedSession::make();
    auto instrumentation = session->instrumentation("Owner");
    instrumentation->recordError("by message", {});
    instrumentation->recordError(platform::foundation::GenericError("by error"), {});
    const auto events = session->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].schemaData["@type"], "outside.observability.Qv_Instrumentation_Error");
    EXPECT_EQ(events[0].schemaData["message"], "by message");
    EXPECT_EQ(events[1].schemaData["message"], "by error");
}

TEST(InstrumentationErrorTest, AnActivityNamesItselfWithItsIds) {
    auto session = InMemoryInstrumentedSession::make();
    auto activity = session->startRootActivity("boot");
    // Searched for the name and the trace id separately, so the layout of the text may change
    // without breaking the test.
    const auto text = activity->identifyingText();
    EXPECT_NE(text.find("boot"), std::string::npos);
    EXPECT_NE(text.find(activity->context()->traceId), std::string::npos);
}

}  // namespace
}  // namespace outside::observability
