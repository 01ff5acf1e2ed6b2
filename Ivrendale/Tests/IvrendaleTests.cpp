/*
 * Exercises the priming contract, the beta platform API and the mail destination with small local
 * implementations. OfflinePlugin registers its CountingPrimer during construction, provided its
 * platform API is a BetaPlatformAPI with a priming service. One PrimerRegistry object plays both
 * registry roles, so a primer registered through the service shows up through the provider. The
 * priming test gathers reports into a local vector, which works because CountingPrimer calls back
 * before prime returns.
 */
#include "Ivrendale/BetaPlatformAPI.h"
#include "Ivrendale/BetaPlugin.h"
#include "Ivrendale/Mail.h"
#include "Ivrendale/PrimeablePlugin.h"
#include "Ivrendale/PrimerProvider.h"
#include "Ivrendale/PrimingService.h"
#include "Ivrendale/RecordParams.h"
#include "Ivrendale/Summary.h"
#include "Tessaline/PluginType.h"
#include "Tessaline/Record.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ivrendale {
namespace {

using tessaline::Org;
using tessaline::PlatformAPI;

tessaline::User testUser() {
    return tessaline::User("005xx", Org("00Dxx", std::nullopt), "user@example.com", "A User", std::nullopt,
                           std::nullopt);
}

// A registry as the app shell keeps one: primers by identity, in registration order.
class PrimerRegistry : public PrimerProvider, public PrimingService {
public:
    // Returns a copy of the list, so a caller's result does not change when primers are registered
    // or removed later.
    std::vector<std::shared_ptr<Primeable>> getPrimers() override { return primers_; }
    void registerPrimer(std::shared_ptr<Primeable> primer) override { primers_.push_back(std::move(primer)); }
    // Shared pointers compare by address, so another primer of the same class matches nothing,
    // while a primer registered twice loses both entries.
    void unregisterPrimer(const std::shared_ptr<Primeable>& primer) override { std::erase(primers_, primer); }

private:
    std::vector<std::shared_ptr<Primeable>> primers_;
};

// Reports Success at once for anything but RecordParams, else one Progress per entry and Success.
class CountingPrimer : public Primeable {
public:
    // The explicit nullopt selects the three-argument overload, which keeps the reporting logic in
    // one place.
    void prime(std::shared_ptr<const PrimingParams> params, Callback callback) override {
        prime(std::move(params), std::nullopt, std::move(callback));
    }
    void prime(std::shared_ptr<const PrimingParams> params, std::optional<std::string>, Callback callback) override {
        // Reports are this primer's only output, and calling an empty std::function would throw.
        if (!callback) return;
        // The cast yields null for another kind of parameters and for a null pointer; both go
        // straight to Success.
        if (auto records = std::dynamic_pointer_cast<const RecordParams>(params)) {
            for (std::size_t i = 0; i < records->primingEntries().size(); ++i) {
                // Counting from i + 1 makes the last report exactly 1: two entries give 0.5, then
                // 1. The float conversions avoid integer division, and with no entries the
                // division is never reached.
                callback(PrimingStatus::Progress{float(i + 1) / float(records->primingEntries().size())});
            }
        }
        callback(PrimingStatus::Success{});
    }
};

class OfflinePlugin : public PrimeablePlugin, public BetaPlugin {
public:
    static std::string name() { return "Offline"; }
    explicit OfflinePlugin(std::shared_ptr<PlatformAPI> platformAPI) {
        auto beta = std::dynamic_pointer_cast<BetaPlatformAPI>(platformAPI);
        // The default member initialiser has already made primer_ when this body runs, so the
        // registry and primer() share one object. A plain platform API makes the cast null and
        // registers nothing.
        if (beta && beta->primingService()) beta->primingService()->registerPrimer(primer_);
    }
    std::shared_ptr<Primeable> primer() const override { return primer_; }
    std::shared_ptr<BetaPluginNavigation> betaNavigation() const override { return nullptr; }

private:
    std::shared_ptr<Primeable> primer_ = std::make_shared<CountingPrimer>();
};

TEST(BetaPlatformAPITest, CarriesTheRegistryOnlyWhenGivenOne) {
    auto registry = std::make_shared<PrimerRegistry>();
    // The registry is passed twice, once for each interface it implements. Holding the result as a
    // PlatformAPI pointer makes the plugin find the beta API by its own cast.
    std::shared_ptr<PlatformAPI> withRegistry = std::make_shared<BetaPlatformAPI>(
        testUser(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry, registry);
    const BetaPlatformAPI without(testUser(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr);
    EXPECT_EQ(without.primerProvider(), nullptr);
    EXPECT_EQ(without.primingService(), nullptr);
    EXPECT_EQ(without.user().userId(), "005xx");

    auto plugin = tessaline::PluginType::of<OfflinePlugin>().make(withRegistry);
    auto primeable = std::dynamic_pointer_cast<PrimeablePlugin>(plugin);
    ASSERT_NE(primeable, nullptr);
    // Vector equality compares the pointers, so this proves both that there is one primer and that
    // it is the plugin's own.
    EXPECT_EQ(registry->getPrimers(), std::vector<std::shared_ptr<Primeable>>{primeable->primer()});

    auto plain =
        std::make_shared<PlatformAPI>(testUser(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The plugin itself is dropped; only the effect of its construction on the registry matters.
    tessaline::PluginType::of<OfflinePlugin>().make(plain);
    EXPECT_EQ(registry->getPrimers().size(), 1u) << "a plain platform API has no registry";

    // A fresh primer of the same class was never registered, so the count must stay at 1.
    registry->unregisterPrimer(std::make_shared<CountingPrimer>());
    EXPECT_EQ(registry->getPrimers().size(), 1u);
    registry->unregisterPrimer(primeable->primer());
    EXPECT_TRUE(registry->getPrimers().empty());
}

TEST(PrimingContractTest, ParamsShareTheirEntriesAndStatusesEndWithOneFinalValue) {
    auto entry = std::make_shared<const RecordPrimingEntry>("Account", std::vector<std::string>{});
    auto params =
        std::make_shared<const RecordParams>(std::vector<std::shared_ptr<const RecordPrimingEntry>>{entry, entry});
    // Compares addresses: the parameters must hold the same entry object, not an equal copy.
    EXPECT_EQ(params->primingEntries()[0], entry);
    EXPECT_TRUE(params->primingEntries()[1]->recordIds().empty());

    struct OtherParams : PrimingParams {};
    // Each case pairs parameters with the expected number of reports. Two entries give two
    // Progress values and a Success, hence 3; an empty list and a foreign kind give Success alone,
    // hence 1.
    const std::vector<std::pair<std::shared_ptr<const PrimingParams>, std::size_t>> cases = {
        {params, 3},
        {std::make_shared<const RecordParams>(std::vector<std::shared_ptr<const RecordPrimingEntry>>{}), 1},
        {std::make_shared<const OtherParams>(), 1}};
    for (const auto& [given, expectedReports] : cases) {
        std::vector<PrimingStatus> reports;
        CountingPrimer().prime(given, [&](const PrimingStatus& status) { reports.push_back(status); });
        // Must stop the test on a mismatch, since back() on an empty vector is undefined.
        ASSERT_EQ(reports.size(), expectedReports);
        EXPECT_NE(reports.back().as<PrimingStatus::Success>(), nullptr);
        // With the check above, a count of one means the closing Success is the sole final report
        // and nothing follows it.
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const auto& s) { return s.isFinal(); }), 1);
    }
    const PrimingStatus failed(PrimingStatus::Error{
        platform::foundation::makeError(platform::foundation::GenericError("offline store closed"))});
    EXPECT_TRUE(failed.isFinal());
    EXPECT_EQ(failed.as<PrimingStatus::Error>()->error->description(), "offline store closed");
}

TEST(MailDestinationTest, AbsentAndEmptyAttachmentsDifferAndCopiesKeepTheMessage) {
    const Mail withoutAttachments({"a@example.com"}, "Feedback", MailBody("<p>Hi</p>", true), std::nullopt,
                                  std::nullopt, {});
    const Mail withEmptyList({"a@example.com"}, "Feedback", MailBody("Hi", false), std::vector<MailAttachment>{},
                             std::nullopt, {});
    EXPECT_FALSE(withoutAttachments.attachments());
    // Stops the test when the optional is empty, because the next check dereferences it.
    ASSERT_TRUE(withEmptyList.attachments());
    EXPECT_TRUE(withEmptyList.attachments()->empty());

    Mail copy = withoutAttachments;
    copy.setOrg(Org("00D1", std::nullopt));
    // Nests a Record inside a Summary inside the mail, so the checks below can unwrap both levels
    // by type.
    copy.setOriginal(Summary(std::nullopt, tessaline::Record("001", std::nullopt, std::nullopt, {})));
    EXPECT_EQ(copy.recipients(), std::vector<std::string>{"a@example.com"});
    EXPECT_EQ(copy.subject(), "Feedback");
    EXPECT_TRUE(copy.messageBody().isHTML);
    EXPECT_FALSE(copy.attachments());
    ASSERT_NE(copy.original().as<Summary>(), nullptr);
    EXPECT_NE(copy.original().as<Summary>()->original().as<tessaline::Record>(), nullptr);
    // The org was set on the copy only; the source must still have none.
    EXPECT_FALSE(withoutAttachments.org());
}

}  // namespace
}  // namespace ivrendale
