#include "Corvessa/Prefetch/AddressStatus.h"
#include "Corvessa/Prefetch/PrefetchConfig.h"
#include "Corvessa/Prefetch/PrefetchStatus.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <string>

namespace corvessa {
namespace {

using platform::foundation::JSON;

PageRef pageRef(std::string type) { return PageRef{std::move(type), {}, {}}; }

TEST(PrefetchStatusTests, Descriptions) {
    using S = PrefetchStatusState;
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
            EXPECT_EQ(JSON(*c.expected).get<PrefetchStatus>(), *c.expected);
        } else {
            EXPECT_THROW(JSON::parse(c.json).get<PrefetchStatus>(), JSON::exception);
        }
    }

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

TEST(PrefetchStatusTests, WorkerConfigCarriesContextAndLocaleOnlyWhenGiven) {
    PrefetchConfig plain(nullptr, nullptr, 10, std::nullopt, false);
    EXPECT_EQ(plain.workerJSON(std::nullopt), JSON::parse(R"({"maxConcurrent":10,"highVolumePriming":false,
        "usePhaseGrouping":true,"usePromisifiedHold":true})"));
    PrefetchConfig traced(nullptr, nullptr, 3, outside::observability::InstrumentationContext{"root", "parent", true},
                          true);
    EXPECT_EQ(traced.workerJSON(Locale("fr_FR")), JSON::parse(R"({"maxConcurrent":3,"highVolumePriming":true,
        "usePhaseGrouping":true,"usePromisifiedHold":true,"additionalLocale":"fr-fr",
        "observabilityContext":{"rootId":"root","isRootActivitySampled":true,"traceId":"parent"}})"));
}

}  // namespace
}  // namespace corvessa
