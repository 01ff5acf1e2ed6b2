/*
 * Runs UEMMobileBuilderExecutor against a scripted network and checks either the layout bytes it
 * delivers or the error that ends its search. The search goes from the channel list through the
 * contents of each channel to one mobile rendition. A test scripts its answers by path, then calls
 * the fixture's getUEM, which builds a fresh executor and hands back its single result. The
 * recorded requests then show how far the search went, and the logger shows which surplus landing
 * pages were reported.
 */
#include "Kestrimo/Service/UEMMobileBuilderExecutor.h"

#include "Kestrimo/Service/KestrimoError.h"
#include "Kestrimo/Tests/LayoutTestSupport.h"
#include "Kestrimo/UVM/DecodingError.h"
#include "Kestrimo/UVM/UVMError.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"

#include <gtest/gtest.h>

namespace kestrimo {
namespace {

using platform::foundation::Data;
using platform::foundation::GenericError;
using platform::foundation::makeError;
using platform::foundation::Result;
using testing::kestrimoKind;
using testsupport::RecordingLogger;
using testsupport::ScriptedNetwork;
using Kind = KestrimoError::Kind;

const std::string kBase = "/services/data/v58.0/connect/cms";
const std::string kChannels = kBase + "/delivery/channels";
// Takes the id already percent-encoded: channel "0ap/1" is passed as "0ap%2F1", because a bare
// slash would split it into two path segments.
std::string contentsPath(const std::string& encodedId) { return kChannels + "/" + encodedId + "/contents"; }
std::string renditionPath(const std::string& encodedKey) {
    return kBase + "/contents/" + encodedKey + "/renditions/mobile";
}

// Key and type are pasted into the JSON unescaped, so neither may contain a quote or a backslash.
std::string content(const std::string& key, const std::string& type) {
    return R"({"contentKey": ")" + key + R"(", "contentType": {"fullyQualifiedName": ")" + type + R"("}})";
}
const std::string kLanding = "experience__qvapLandingPage";
// The expected bytes are this text decoded and encoded again, so it need not be written in the
// encoder's own form.
const std::string kRoot =
    R"({"view": {"definition": "rvl/text", "properties": {"n": 1}, "regions": {}, "extra": 1}, "target": "t", "apiName": "a", "id": "landing"})";

class UEMMobileBuilderExecutorTest : public ::testing::Test {
protected:
    void channels(const std::string& list) { network->answer(kChannels, list); }
    void twoChannels() {
        // The slash in the first id makes the test fail if the executor puts ids into paths
        // without encoding them.
        channels(R"({"totalChannels": 2, "channels": [{"channelId": "0ap/1", "channelName": "First"},
                                                       {"channelId": "0ap2", "channelName": "Second"}]})");
    }

    // The callback writes to locals and the outcome is read straight after the call, so this
    // relies on the executor and the scripted network completing before getUEM returns. A null
    // logger is allowed.
    Result<Data> getUEM(std::shared_ptr<tessaline::Logger> withLogger) {
        std::optional<Result<Data>> outcome;
        int calls = 0;
        std::make_shared<UEMMobileBuilderExecutor>(network, withLogger)->getUEM([&](Result<Data> result) {
            ++calls;
            outcome.emplace(std::move(result));
        });
        EXPECT_EQ(calls, 1);
        return *outcome;
    }

    std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

TEST_F(UEMMobileBuilderExecutorTest, AsksEveryChannelInOrderAndUsesTheFirstLandingPage) {
    twoChannels();
    // MCX differs from the landing page type only in its capital Q and must be passed over. MC/1
    // is therefore the first match, and MC3 is a duplicate within the same channel.
    network->answer(contentsPath("0ap%2F1"), R"({"contents": [)" + content("MCX", "experience__QvapLandingPage") + "," +
                                                 content("MC/1", kLanding) + "," + content("MC3", kLanding) + "]}");
    network->answer(contentsPath("0ap2"), R"({"contents": [)" + content("MC2", kLanding) + "]}");
    network->answer(renditionPath("MC%2F1"), R"({"renditionBody": {"body": )" + kRoot + "}}");

    const auto result = getUEM(logger);
    EXPECT_EQ(result.value(), UVMRoot::decode(kRoot).encode());
    // The second channel is asked although the first already had a landing page, since duplicates
    // are looked for across all channels. Only the chosen key leads to a rendition request.
    EXPECT_EQ(network->paths(), (std::vector<std::string>{kChannels, contentsPath("0ap%2F1"), contentsPath("0ap2"),
                                                          renditionPath("MC%2F1")}));
    for (const auto& request : network->requests()) {
        // Authentication is requested explicitly here, whereas the requests of UEMRequestExecutor
        // leave the field unset.
        EXPECT_EQ(request.requiresAuthentication, std::optional<bool>(true));
        EXPECT_TRUE(request.shouldRefreshOn403);
        EXPECT_EQ(request.baseRequest.timeoutInterval(), 60.0);
    }
    // The message is compared word for word, so it has to change together with the executor's
    // text.
    const std::string prefix = "There is an duplicate content key for the Qvap Landing page ";
    const auto entries = logger->lines();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first,
              prefix + "MC3 in channel 'First'. However, only the first one MC/1, in channel 'First' will be used.");
    EXPECT_EQ(entries[1].first,
              prefix + "MC2 in channel 'Second'. However, only the first one MC/1, in channel 'First' will be used.");
    EXPECT_EQ(entries[1].second, tessaline::LogLevel::warning);

    // The same duplicates turn up again without a logger, which must not alter the result.
    EXPECT_EQ(getUEM(nullptr).value(), UVMRoot::decode(kRoot).encode());
}

TEST_F(UEMMobileBuilderExecutorTest, FailuresStopTheSearchWithTheirOwnErrors) {
    struct Case {
        std::string name;
        std::function<void(ScriptedNetwork&)> script;
        std::optional<Kind> kind;  // else a DecodingError, a UVMError or the transport's error
        std::string otherError;
        // The count shows where the search stopped: 1 is the channel list alone, 3 adds the
        // contents of both channels, and 4 adds the rendition.
        std::size_t requests;
    };
    const std::string firstWithLanding = R"({"contents": [)" + content("MC1", kLanding) + "]}";
    const std::vector<Case> cases{
        {"no channel list bytes", [](ScriptedNetwork& n) { n.answer(kChannels, std::nullopt); },
         Kind::noCMSChannelFound, "", 1},
        {"no channels", [](ScriptedNetwork& n) { n.answer(kChannels, R"({"totalChannels": 0, "channels": []})"); },
         Kind::noCMSChannelFound, "", 1},
        {"channel list without totalChannels", [](ScriptedNetwork& n) { n.answer(kChannels, R"({"channels": []})"); },
         std::nullopt, "DecodingError", 1},
        {"transport error",
         [](ScriptedNetwork& n) { n.answer(kChannels, std::nullopt, makeError(GenericError("timed out"))); },
         std::nullopt, "timed out", 1},
        {"second channel's contents without bytes",
         [&](ScriptedNetwork& n) {
             // A landing page found in the first channel does not save the search when the second
             // channel's contents bring no bytes: it fails after 3 requests, before any rendition
             // is asked for.
             n.answer(contentsPath("0ap%2F1"), firstWithLanding);
             n.answer(contentsPath("0ap2"), std::nullopt);
         },
         Kind::noCMSChannelContent, "", 3},
        {"no landing page anywhere",
         [](ScriptedNetwork& n) {
             n.answer(contentsPath("0ap%2F1"), R"({"contents": []})");
             n.answer(contentsPath("0ap2"), R"({"contents": [)" + content("MCX", "cms_news") + "]}");
         },
         Kind::noCMSChannelContentKey, "", 3},
        {"rendition without bytes",
         [&](ScriptedNetwork& n) {
             n.answer(contentsPath("0ap%2F1"), firstWithLanding);
             n.answer(contentsPath("0ap2"), R"({"contents": []})");
             n.answer(renditionPath("MC1"), std::nullopt);
         },
         Kind::noCMSChannelMobileRenditionData, "", 4},
        {"rendition without renditionBody",
         [&](ScriptedNetwork& n) {
             n.answer(contentsPath("0ap%2F1"), firstWithLanding);
             n.answer(contentsPath("0ap2"), R"({"contents": []})");
             // An error array in place of the expected object is a DecodingError, while an answer
             // without bytes has a kind of its own.
             n.answer(renditionPath("MC1"), R"([{"errorCode": "NOT_FOUND"}])");
         },
         std::nullopt, "DecodingError", 4},
        {"rendition root without id",
         [&](ScriptedNetwork& n) {
             n.answer(contentsPath("0ap%2F1"), firstWithLanding);
             n.answer(contentsPath("0ap2"), R"({"contents": []})");
             // This is well-formed JSON whose root lacks only "id", so the failure comes from the
             // model as a UVMError.
             n.answer(renditionPath("MC1"), R"({"renditionBody": {"body": {"view": {"definition": "d", "regions": {}},
                                                  "target": "t", "apiName": "a"}}})");
         },
         std::nullopt, "UVMError", 4},
    };
    for (const auto& testCase : cases) {
        // A new network for each case keeps answers and request counts from carrying over. The
        // channels are scripted before the case's own script, so that a case can replace the
        // channel list.
        network = std::make_shared<ScriptedNetwork>();
        twoChannels();
        testCase.script(*network);
        const auto result = getUEM(logger);
        ASSERT_TRUE(result.isFailure()) << testCase.name;
        if (testCase.kind) {
            EXPECT_EQ(kestrimoKind(result.error()), testCase.kind) << testCase.name;
        } else if (testCase.otherError == "DecodingError") {
            EXPECT_TRUE(dynamic_cast<const DecodingError*>(result.error().get())) << testCase.name;
        } else if (testCase.otherError == "UVMError") {
            EXPECT_TRUE(dynamic_cast<const UVMError*>(result.error().get())) << testCase.name;
        } else {
            // Only the transport case gets here: its error must arrive unwrapped, with its own
            // description.
            EXPECT_EQ(result.error()->description(), testCase.otherError) << testCase.name;
        }
        EXPECT_EQ(network->requests().size(), testCase.requests) << testCase.name;
    }
}

}  // namespace
}  // namespace kestrimo
