/*
 * Covers what passes between the app and a prefetch worker: status reports that are decoded and
 * described as text, and the configuration that is encoded for the worker. Address statuses can be
 * read in two ways, by decoding a parsed JSON value or straight from the text, and both must agree
 * on result and refusal. The cases are tables, where an empty expected value means that decoding
 * throws.
 */
#include "Corvessa/Prefetch/AddressStatus.h"
#include "Corvessa/Prefetch/PrefetchConfig.h"
#include "Corvessa/Prefetch/PrefetchStatus.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvessa {
namespace {

using platform::foundation::JSON;

// A reference with empty attributes and state, enough where only the type shows up in the
// description.
PageRef pageRef(std::string type) { return PageRef{std::move(type), {}, {}}; }

TEST(PrefetchStatusTests, Descriptions) {
    using S = PrefetchStatusState;
    // The list is printed in brackets even when it is absent, so no list and an empty one look
    // alike. The message adds a dash and its text whenever it is present: an empty message gives
    // "stopped-[]-", none gives "running-[]".
    const struct {
        PrefetchStatus status;
        const char* expected;
    } statuses[] = {
        {{S::running, std::nullopt, std::nullopt}, "running-[]"},
        {{S::done, std::vector<PageRef>{}, std::nullopt}, "done-[]"},
        {{S::error, std::vector<PageRef>{pageRef("a"), pageRef("b")}, "Timed out"}, "error-[a,b]-Timed out"},
        {{S::stopped, std::nullopt, ""}, "stopped-[]-"},
    };
    for (const auto& c : statuses) EXPECT_EQ(c.status.description(), c.expected);

    using A = AddressStatusState;
    // Unlike the message above, reasons are left out when the list is empty as well as when it is
    // absent: both end after the page type. Two reasons are joined by a comma without a space.
    const struct {
        AddressStatus status;
        const char* expected;
    } addresses[] = {
        {{A::completed, pageRef("standard__quickAction"), std::nullopt}, "completed-standard__quickAction"},
        {{A::rejected, pageRef("x"), std::vector<std::string>{}}, "rejected-x"},
        {{A::rejected, pageRef("x"), std::vector<std::string>{"Unsupported page type", "b"}},
         "rejected-x-[Unsupported page type,b]"},
    };
    for (const auto& c : addresses) EXPECT_EQ(c.status.description(), c.expected);
}

// Optional members may be missing or null, both giving no value. A member that is present must be
// right all the way down: an abandoned entry with just a type fails the whole status. An unknown
// state is an error too and has no fallback.
TEST(PrefetchStatusTests, DecodesWorkerReports) {
    const PageRef t{"t", {}, {}};
    const struct {
        const char* json;
        std::optional<PrefetchStatus> expected;
    } statuses[] = {
        {R"({"state":"running"})", PrefetchStatus{PrefetchStatusState::running, std::nullopt, std::nullopt}},
        {R"({"state":"error","message":"boom","abandoned":null})",
         PrefetchStatus{PrefetchStatusState::error, std::nullopt, "boom"}},
        {R"({"state":"stopped","abandoned":[{"type":"t","attributes":{},"state":{}}]})",
         PrefetchStatus{PrefetchStatusState::stopped, std::vector<PageRef>{t}, std::nullopt}},
        {R"({"state":"finished"})", std::nullopt},
        {R"({"message":"x"})", std::nullopt},
        {R"({"state":"done","message":3})", std::nullopt},
        {R"({"state":"done","abandoned":[{"type":"t"}]})", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.json);
        if (c.expected) {
            EXPECT_EQ(JSON::parse(c.json).get<PrefetchStatus>(), *c.expected);
            // The round trip shows that encoding loses nothing, absent members included; the
            // encoded text itself is not compared.
            EXPECT_EQ(JSON(*c.expected).get<PrefetchStatus>(), *c.expected);
        } else {
            EXPECT_THROW(JSON::parse(c.json).get<PrefetchStatus>(), JSON::exception);
        }
    }

    // An address is required here, whereas reasons may be missing. One reason that is no text
    // refuses the whole status.
    const struct {
        const char* json;
        std::optional<AddressStatus> expected;
    } addresses[] = {
        {R"({"state":"completed","address":{"type":"t","attributes":{},"state":{}}})",
         AddressStatus{AddressStatusState::completed, t, std::nullopt}},
        {R"({"state":"rejected","address":{"type":"t","attributes":{},"state":{}},"reasons":["r"]})",
         AddressStatus{AddressStatusState::rejected, t, std::vector<std::string>{"r"}}},
        {R"({"state":"rejected"})", std::nullopt},
        {R"({"state":"skipped","address":{"type":"t","attributes":{},"state":{}}})", std::nullopt},
        {R"({"state":"rejected","address":{"type":"t","attributes":{},"state":{}},"reasons":[1]})", std::nullopt},
    };
    for (const auto& c : addresses) {
        SCOPED_TRACE(c.json);
        if (c.expected) {
            EXPECT_EQ(JSON::parse(c.json).get<AddressStatus>(), *c.expected);
        } else {
            EXPECT_THROW(JSON::parse(c.json).get<AddressStatus>(), JSON::exception);
        }
    }
}

// The reader that skips the JSON value gives what the value's decoding gives, for every kind of text.
TEST(PrefetchStatusTests, ReadsAnAddressStatusFromItsTextAsFromItsValue) {
    // A valid reference to splice into the texts, so that each of them varies just the part around
    // it.
    const std::string page = R"({"type":"t","attributes":{"actionName":"A.view"},"state":{"recordId":"001"}})";
    // 300 arrays inside one another, placed in a member of no interest: passing over a value must
    // meet the same depth limit as parsing it.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // No expected results are listed, because the parsed value supplies them below. A new text can
    // be added without working out its outcome.
    const std::string texts[] = {
        R"({"state":"completed","address":)" + page + "}",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":["r","s"]})",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":null})",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":[]})",
        // members of no interest, at both levels and of any kind, are passed over
        R"({"x":{"a":[1,{"b":null}],"c":true},"state":"completed","y":[[{}]],"address":{"type":"t","z":{"q":[1]},)"
        R"("attributes":{},"state":{"k":"v"},"w":"s"}})",
        R"({"state":"completed","address":{"type":"t\u00e9\"q","attributes":{"\n":"\\"},"state":{}}})",
        // of a member given twice the later counts, inner maps included
        R"({"state":"completed","address":"bad","address":)" + page + "}",
        R"({"state":"completed","address":)" + page + R"(,"address":{"type":"t"}})",
        R"({"state":"skipped","state":"completed","address":)" + page + "}",
        R"({"state":"completed","reasons":[1],"reasons":["r"],"address":)" + page + "}",
        R"({"state":"completed","address":{"type":"t","attributes":{"a":"1","a":"2"},"state":{},"state":{"s":"v"}}})",
        R"({"state":"completed","address":{"type":1,"type":"t","attributes":[],"attributes":{},"state":{}}})",
        // statuses that do not decode
        R"({"state":"skipped","address":)" + page + "}",
        R"({"state":3,"address":)" + page + "}",
        R"({"state":{"a":"completed"},"address":)" + page + "}",
        R"({"address":)" + page + "}",
        R"({"state":"completed"})",
        R"({"state":"completed","address":"t"})",
        R"({"state":"completed","address":null})",
        R"({"state":"completed","address":[)" + page + "]}",
        R"({"state":"completed","address":{"attributes":{},"state":{}}})",
        R"({"state":"completed","address":{"type":["t"],"attributes":{},"state":{}}})",
        R"({"state":"completed","address":{"type":"t","state":{}}})",
        R"({"state":"completed","address":{"type":"t","attributes":{"a":1},"state":{}}})",
        R"({"state":"completed","address":{"type":"t","attributes":{"a":{"b":"c"}},"state":{}}})",
        R"({"state":"completed","address":{"type":"t","attributes":{},"state":{"s":null}}})",
        R"({"state":"completed","address":{"type":"t","attributes":{},"state":["s"]}})",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":[1]})",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":[["r"]]})",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":{"r":"s"}})",
        R"({"state":"rejected","address":)" + page + R"(,"reasons":"r"})",
        R"([{"state":"completed"}])",
        R"("completed")",
        R"(null)",
        // text that is no JSON, or none parseJSON takes
        R"({"state":"completed","address":)" + page,
        R"({"state":"completed","address":)" + page + ",}",
        R"({"state":"completed","n":1e400,"address":)" + page + "}",
        R"({"state":"completed","deep":)" + deep + R"(,"address":)" + page + "}",
        std::string(R"({"state":"completed",)") + '\0' + R"("address":)" + page + "}",
        "",
    };
    // For {"state":"completed"} parsing works but decoding throws for lack of an address, so the
    // reader has to report JSON, no status and a problem. With "state" given as "skipped" and then
    // "completed", the parsed object keeps the later one, and the reader has to accept the status
    // as well.
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const auto reading = readAddressStatus(text);
        const auto json = platform::foundation::parseJSON(text);
        // The reader must judge the whole text, including the parts it skips: a number out of
        // range or a missing brace after a complete address still makes it no JSON.
        EXPECT_EQ(reading.isJSON, json.has_value());
        // Without a parsed value there is nothing to compare the status with.
        if (!json) continue;
        std::optional<AddressStatus> decoded;
        try {
            decoded = json->get<AddressStatus>();
        } catch (const JSON::exception&) {
            // refused: no status
        }
        // Comparing the optionals checks both sides at once: the same status, or none from either.
        EXPECT_EQ(reading.status, decoded);
        // A problem text is present exactly when there is no status, so callers can rely on it to
        // explain a refusal.
        EXPECT_EQ(reading.problem.empty(), decoded.has_value());
    }
}

// The whole object is compared, so an absent locale or context must leave out its key; a null
// would fail.
TEST(PrefetchStatusTests, WorkerConfigCarriesContextAndLocaleOnlyWhenGiven) {
    PrefetchConfig plain(nullptr, nullptr, 10, std::nullopt, false);
    EXPECT_EQ(plain.workerJSON(std::nullopt), JSON::parse(R"({"maxConcurrent":10,"highVolumePriming":false,
        "usePhaseGrouping":true,"usePromisifiedHold":true})"));
    // The context's second text, "parent", comes out as traceId, and its first as rootId.
    PrefetchConfig traced(nullptr, nullptr, 3, outside::observability::InstrumentationContext{"root", "parent", true},
                          true);
    // The locale is written in lower case with a hyphen, "fr_FR" becoming "fr-fr".
    EXPECT_EQ(traced.workerJSON(Locale("fr_FR")), JSON::parse(R"({"maxConcurrent":3,"highVolumePriming":true,
        "usePhaseGrouping":true,"usePromisifiedHold":true,"additionalLocale":"fr-fr",
        "observabilityContext":{"rootId":"root","isRootActivitySampled":true,"traceId":"parent"}})"));
}

}  // namespace
}  // namespace corvessa
