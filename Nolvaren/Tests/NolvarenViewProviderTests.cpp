/*
 * Tests how view definitions named by a string are turned into draft views: a badge with the
 * number of drafts, and a list of them. The badges draw on one status model that is handed to the
 * provider, while the lists load their drafts through the context passed with the request. The
 * fixture fills the fake draft manager, creates the status model and lets it finish its start-up
 * reads before a test begins. Tests then ask the provider for views directly or mount them in a
 * host and read them through a driver. Queue reads are counted to tell which view loaded data.
 */
#include "Nolvaren/Classes/Presentation/Providers/NolvarenViewProvider.h"

#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/DraftStatusView.h"
#include "Nolvaren/Classes/Presentation/Views/Lists/RVLPluginDraftList.h"
#include "Nolvaren/Tests/NolvarenTestPlatform.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"

#include <gtest/gtest.h>

namespace nolvaren {
namespace {

namespace dcl = platform::declarative;
using dastrel::DraftQueueState;

// The definition is the one part that varies; the other parts are left empty, so the provider's
// choice rests on that string alone.
kestrimo::UVMView node(const std::string& definition) {
    return kestrimo::UVMView(definition, std::nullopt, {}, kestrimo::UVMRegions(std::nullopt));
}

dastrel::DraftQueueItem pending(const std::string& id, const std::string& target) { return testing::draft(id, target); }

class NolvarenViewProviderTest : public ::testing::Test {
protected:
    NolvarenViewProviderTest() {
        // The queue is filled before the model is created, so its first read already finds two
        // drafts. Settling afterwards keeps that start-up work out of the tests' own counts.
        platform.drafts->setState({DraftQueueState::stopped, {pending("a", "r1"), pending("b", "r2")}});
        statusModel = DraftStatusViewModel::create(platform.services, platform.flags, platform.navigation,
                                                   platform.instrumentation, platform.registry);
        platform.settle();
    }
    // The driver was built on the host and goes first; then the host with its views, then the
    // model they show. The last settle runs what is still queued while the platform exists.
    ~NolvarenViewProviderTest() override {
        driver.reset();
        host.reset();
        statusModel.reset();
        platform.settle();
    }
    void show(std::vector<dcl::Element> elements) {
        host = std::make_unique<dcl::Host>(dcl::vstack({}, std::move(elements)));
        driver = std::make_unique<dcl::Driver>(*host, platform.clock);
        // The first settle lets the mounted views appear, which is what sets off their loading.
        driver->settle();
    }

    testing::NolvarenTestPlatform platform;
    std::shared_ptr<DraftStatusViewModel> statusModel;
    std::unique_ptr<dcl::Host> host;
    std::unique_ptr<dcl::Driver> driver;
};

// Matching is exact and case-sensitive: "RVLP/draftList" and "nolvaren/DraftStatus" are refused
// although they differ from handled names in case alone. The empty string is refused too.
TEST_F(NolvarenViewProviderTest, HandlesExactlyItsTwoDefinitions) {
    const NolvarenViewProvider provider(statusModel);
    const std::vector<std::pair<std::string, bool>> cases{
        {"rvlp/draftList", true},  {"nolvaren/draftStatus", true}, {"rvl/list", false},
        {"RVLP/draftList", false}, {"nolvaren/DraftStatus", false}, {"", false},
    };
    for (const auto& [definition, handled] : cases) EXPECT_EQ(provider.canHandle(definition), handled) << definition;
}

TEST_F(NolvarenViewProviderTest, MissingContextOrUnknownDefinitionGivesAnEmptyView) {
    const NolvarenViewProvider provider(statusModel);
    // The views get a platform whose drafts only they could read: the status model reads the fixture's
    // drafts a second time when its network monitor's first report arrives after its start-up.
    auto drafts = std::make_shared<testing::FakeDraftManager>();
    auto registry = std::make_shared<testsupport::ServiceRegistry>();
    registry->add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(nullptr, drafts));
    auto api = std::make_shared<tessaline::PlatformAPI>(testing::NolvarenTestPlatform::user(), platform.navigation,
                                                        nullptr, nullptr, platform.instrumentation, nullptr,
                                                        platform.logger, registry);
    auto dataProvider = std::make_shared<gallowin::DastrelDataProvider>();
    // The first case lacks the platform, the second the data provider. The third has both, so its
    // empty view is due to the unknown definition.
    const std::vector<std::pair<std::string, ravensel::ComponentContext>> cases{
        {"rvlp/draftList", ravensel::ComponentContext(std::nullopt, dataProvider, nullptr)},
        {"rvlp/draftList", ravensel::ComponentContext(std::nullopt, nullptr, api)},
        {"rvl/list", ravensel::ComponentContext(std::nullopt, dataProvider, api)},
    };
    for (const auto& [definition, context] : cases) EXPECT_TRUE(provider.getView(node(definition), context).isEmpty());
    // Work started by a view would run later, so it is given time to happen before the reads are
    // counted.
    platform.settle();
    EXPECT_EQ(drafts->queueReads(), 0);
}

TEST_F(NolvarenViewProviderTest, BadgesShareTheStatusModelAndEachDraftsListLoadsItsOwn) {
    const NolvarenViewProvider provider(statusModel);
    const ravensel::ComponentContext context(std::nullopt, std::make_shared<gallowin::DastrelDataProvider>(),
                                             platform.api);
    // The status model has read the queue already, so the lists are measured against this number
    // and not against zero.
    const auto readsBefore = platform.drafts->queueReads();
    show({provider.getView(node("nolvaren/draftStatus"), context), provider.getView(node("nolvaren/draftStatus"), context),
          provider.getView(node("rvlp/draftList"), context), provider.getView(node("rvlp/draftList"), context)});
    // Two lists must add at least two reads, one apiece. The comparison is not exact because the
    // status model may read again in the meantime.
    platform.settleUntil([&] { return platform.drafts->queueReads() >= readsBefore + 2; }, "two list loads");
    EXPECT_EQ(driver->findComponents<DraftStatusView>().size(), 2u);
    EXPECT_EQ(driver->findComponents<RVLPluginDraftList>().size(), 2u);

    // The queue grows from two drafts to three and the change is announced with the added item.
    platform.drafts->change({DraftQueueState::stopped, {pending("a", "r1"), pending("b", "r2"), pending("c", "r3")}},
                            dastrel::DraftQueueItemOperationType::ItemAdded, pending("c", "r3"));
    // The model has to receive the change before the views can redraw from it, so the platform
    // settles first and the driver second.
    platform.settle();
    driver->settle();
    const auto counts = driver->findAll("draft_count");
    // There is one count for each badge. Both read 3 after a single change, which is what sharing
    // one model means.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(driver->text(counts[0]), "3");
    EXPECT_EQ(driver->text(counts[1]), "3");
}

}  // namespace
}  // namespace nolvaren
