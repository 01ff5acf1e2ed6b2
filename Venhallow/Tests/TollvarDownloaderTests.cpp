/*
 * Checks the downloader's URLs, retry rules and gate filtering without a real connection. A
 * scripted network hands out prepared answers in order and records the requests, while an Outcome
 * collects what the completion received. Most of the checks compare three things: how many
 * requests went out, what the caller got, and which flags the manager now reports as on.
 */
#include "Platform/Foundation/JSON.h"
#include "Venhallow/TollvarDownloader.h"

#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace venhallow {
namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;
using platform::foundation::JSON;
using platform::foundation::makeError;
using testsupport::ScriptedNetwork;

// Starting `calls` at 0 lets a test tell a missing completion from a repeated one. A repeated
// completion overwrites the object and error but still shows in the count.
struct Outcome {
    int calls = 0;
    std::optional<JSON> object;
    ErrorPtr error;
};

// The returned completion keeps a reference, so `outcome` must live until the last answer has been
// delivered.
TollvarDownloader::Completion recordInto(Outcome& outcome) {
    return [&outcome](std::optional<JSON> object, ErrorPtr error) {
        ++outcome.calls;
        outcome.object = std::move(object);
        outcome.error = std::move(error);
    };
}

// An answer is a body and an error. This one has a null error, which sends the downloader on to
// parsing; failure() has an error and no body, which sends it to the fallback or ends the call.
ScriptedNetwork::Answer json(const std::string& text) { return {text, nullptr}; }
ScriptedNetwork::Answer failure() { return {std::nullopt, makeError(GenericError("offline"))}; }

// Flag A follows gates/a/enabled and flag B follows gates/b/enabled, so {"gates": {"a":
// {"enabled": true}}} turns A on and leaves B off.
std::shared_ptr<FeatureFlagManager> gateManager() {
    auto manager = std::make_shared<FeatureFlagManager>();
    manager->setFlags({FeatureFlag("A", "Release", {DataSource("Tollvar", "gates/a/enabled", std::nullopt)}, false,
                                   Algorithm::or_, std::nullopt),
                       FeatureFlag("B", "Release", {DataSource("Tollvar", "gates/b/enabled", std::nullopt)}, false,
                                   Algorithm::or_, std::nullopt)});
    return manager;
}

TEST(TollvarDownloaderTest, BuildsRelativeURLsWithEncodedCommunityAndOrderedQuery) {
    auto network = std::make_shared<ScriptedNetwork>();
    auto plain = TollvarDownloader::make(network);
    auto request = plain->makeRequest(std::nullopt, false);
    // Without any of the three mobile values the URL ends at the path, with no query at all.
    EXPECT_EQ(request.url().absoluteString(), "/services/data/v48.0/connect/gates");
    EXPECT_EQ(request.httpMethod(), "GET");
    EXPECT_EQ(request.timeoutInterval(), 60.0);

    // The missing client version must leave out its parameter, not send an empty one. The
    // ampersand and equals sign in the app name must be escaped, or "x=1" would become a parameter
    // of its own.
    auto mobile = TollvarDownloader::make(network, "My App&x=1", std::nullopt, "17.2");
    EXPECT_EQ(mobile->makeRequest(std::string("O'Brien\\"), true).url().absoluteString(),
              "/services/data/v47.0/connect/communities/O'Brien%5C/gates?mobileAppName=My%20App%26x%3D1"
              "&mobileVersionOs=17.2");
    EXPECT_EQ(plain->makeRequest(std::string("a/b?x"), false).url().absoluteString(),
              "/services/data/v48.0/connect/communities/a%2Fb%3Fx/gates");
}

TEST(TollvarDownloaderTest, NetworkErrorFallsBackOnceThenFails) {
    auto network = std::make_shared<ScriptedNetwork>();
    network->setAnswers({failure(), failure()});
    auto downloader = TollvarDownloader::make(network);
    Outcome outcome;
    // The community id has to survive the move into the second attempt, which is why both recorded
    // paths are checked for "0DB".
    downloader->loadFromNetwork(gateManager(), std::string("0DB"), false, recordInto(outcome));
    ASSERT_EQ(network->requests().size(), 2u);
    EXPECT_EQ(network->requests()[0].baseRequest.url().path(), "/services/data/v48.0/connect/communities/0DB/gates");
    EXPECT_EQ(network->requests()[1].baseRequest.url().path(), "/services/data/v47.0/connect/communities/0DB/gates");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.object);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->description(), "offline");
}

TEST(TollvarDownloaderTest, TransientAnswerIsRetriedOncePerInstanceOnThePrimaryVersion) {
    auto network = std::make_shared<ScriptedNetwork>();
    auto manager = gateManager();
    // The first call uses three answers: v48.0 fails, v47.0 reports transient errors, and the
    // retry on v48.0 succeeds because 0 does not count as transient. The fourth answer is left for
    // the second call.
    network->setAnswers({failure(), json(R"({"hasTransientErrors": true})"),
                         json(R"({"hasTransientErrors": 0, "gates": {"a": {"enabled": true}}})"),
                         json(R"({"hasTransientErrors": 1, "gates": {"b": {"enabled": true}}})")});
    auto downloader = TollvarDownloader::make(network);
    Outcome first;
    downloader->loadFromNetwork(manager, std::nullopt, false, recordInto(first));
    ASSERT_EQ(network->requests().size(), 3u);
    EXPECT_EQ(network->requests()[1].baseRequest.url().path(), "/services/data/v47.0/connect/gates");
    EXPECT_EQ(network->requests()[2].baseRequest.url().path(), "/services/data/v48.0/connect/gates");
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(manager->value("A"));
    EXPECT_FALSE(downloader->shouldRetryCallOnTransientNetworkError());

    Outcome second;
    // The instance's retry is already spent, so this transient answer ends the call after a single
    // request. The caller gets both the object and an APIError.
    downloader->loadFromNetwork(manager, std::nullopt, false, recordInto(second));
    EXPECT_EQ(network->requests().size(), 4u);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(second.object);
    EXPECT_EQ((*second.object)["hasTransientErrors"], 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<const TollvarDownloader::APIError>(second.error));
    EXPECT_EQ(second.error->description(), "TransientError");
    EXPECT_FALSE(manager->value("B"));  // a transient answer never reaches the manager
}

TEST(TollvarDownloaderTest, FailedGatesAreDroppedForTheManagerOnly) {
    auto network = std::make_shared<ScriptedNetwork>();
    auto manager = gateManager();
    // Gate "a" is enabled but failed, so A must stay off; "b" carries an explicit false and must
    // be kept. The caller still sees both gates.
    network->setAnswers({json(R"({"gates": {"a": {"enabled": true, "hasErrors": true},
                                           "b": {"enabled": true, "hasErrors": false}}, "other": 5})")});
    Outcome outcome;
    TollvarDownloader::make(network)->loadFromNetwork(manager, std::nullopt, false, recordInto(outcome));
    EXPECT_FALSE(manager->value("A"));
    EXPECT_TRUE(manager->value("B"));
    ASSERT_TRUE(outcome.object);
    EXPECT_EQ(outcome.object->at("gates").size(), 2u);
    EXPECT_FALSE(outcome.error);

    // Gate "b" is not an object, so filtering is given up as a whole and even the failed gate "a"
    // stays in the result.
    const JSON notAllObjects = JSON::parse(R"({"gates": {"a": {"hasErrors": 1}, "b": true}})");
    EXPECT_EQ(TollvarDownloader::withoutFailedGates(notAllObjects), notAllObjects);
    // Dropping the last gate leaves an empty "gates" object rather than removing the member.
    EXPECT_EQ(TollvarDownloader::withoutFailedGates(JSON::parse(R"({"gates": {"a": {"hasErrors": 1}}})")),
              JSON::parse(R"({"gates": {}})"));
}

TEST(TollvarDownloaderTest, UnusableAnswersCompleteOnceWithAnError) {
    // One scripted answer per case is enough, because an unusable body leads neither to the
    // fallback version nor to a retry. The array shows that valid JSON is not sufficient: the top
    // level must be an object.
    for (auto answer : {ScriptedNetwork::Answer{std::nullopt, nullptr}, json("[1, 2]"), json("not json"), json("")}) {
        auto network = std::make_shared<ScriptedNetwork>();
        network->setAnswers({answer});
        Outcome outcome;
        TollvarDownloader::make(network)->loadFromNetwork(gateManager(), std::nullopt, false, recordInto(outcome));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.object);
        EXPECT_TRUE(std::dynamic_pointer_cast<const TollvarDownloader::InvalidResponseError>(outcome.error));
    }
}

TEST(TollvarDownloaderTest, GatesNestedUpToTheParseLimitResolveAndDeeperAnswersAreUnusable) {
    using platform::foundation::kMaxJSONDepth;
    for (std::size_t depth : {kMaxJSONDepth - 1, kMaxJSONDepth, kMaxJSONDepth + 1, std::size_t{100000}}) {
        SCOPED_TRACE(depth);
        std::string keyPath;
        // The path gets depth - 1 steps of "k" to match the nesting of the body below. For depth 3
        // it is "k/k/enabled", for {"k":{"k":{"enabled":true}}}.
        for (std::size_t i = 1; i < depth; ++i) keyPath += "k/";
        auto manager = std::make_shared<FeatureFlagManager>();
        manager->setFlags({FeatureFlag("Deep", "Release", {DataSource("Tollvar", keyPath + "enabled", std::nullopt)},
                                       false, Algorithm::or_, std::nullopt)});
        auto network = std::make_shared<ScriptedNetwork>();
        // The body has no "gates" member, so the filter passes it to the manager unchanged and the
        // depth limit alone decides the result.
        network->setAnswers({json(testsupport::nestedJSON(depth - 1, R"({"k":)", "}", R"({"enabled":true})"))});
        Outcome outcome;
        TollvarDownloader::make(network)->loadFromNetwork(manager, std::nullopt, false, recordInto(outcome));
        EXPECT_EQ(outcome.calls, 1);
        const bool withinLimit = depth <= kMaxJSONDepth;
        EXPECT_EQ(manager->value("Deep"), withinLimit);
        EXPECT_EQ(outcome.object.has_value(), withinLimit);
        EXPECT_EQ(std::dynamic_pointer_cast<const TollvarDownloader::InvalidResponseError>(outcome.error) != nullptr,
                  !withinLimit);
    }
}

TEST(TollvarDownloaderTest, ReleasedDownloaderCompletesWithNothing) {
    auto network = std::make_shared<ScriptedNetwork>();
    // Holding the answer back lets the test release the downloader while its request is still
    // pending.
    network->setHoldAnswers(true);
    network->setAnswers({json(R"({"gates": {"a": {"enabled": true}}})")});
    auto manager = gateManager();
    Outcome outcome;
    {
        // The inner scope drops the test's pointer to the downloader. The pending callback holds
        // just a weak one, so the object is gone before the answer is delivered.
        auto downloader = TollvarDownloader::make(network);
        downloader->loadFromNetwork(manager, std::nullopt, false, recordInto(outcome));
    }
    ASSERT_EQ(network->held().size(), 1u);
    network->held()[0]();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.object);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(manager->value("A"));
}

}  // namespace
}  // namespace venhallow
