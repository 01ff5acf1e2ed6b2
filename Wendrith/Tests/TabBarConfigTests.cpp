/*
 * Checks how AppTabBarConfig turns a JSON document of the main bundle into tabs, and how it
 * reports a document or service it cannot use. A test puts its documents into a
 * TemporaryMainBundle, then asks through `request`, which builds a new AppTabBarConfig over the
 * fixture's registry and hands back the single answer; `labels` reduces that answer to strings.
 * The registry is the state they share: it decides which layout provider and flags are found, so a
 * test changes it before it asks.
 */
#include "Wendrith/Classes/Presentation/TabBar/AppTabBarConfig.h"
#include "Wendrith/Classes/Presentation/TabBar/TabBarConfigError.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"
#include "Wendrith/Tests/ShellTestSupport.h"

#include "Kestrimo/Service/KestrimoError.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Kestrimo/UVM/DecodingError.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wendrith {
namespace {

using platform::foundation::Result;
using testing::route;
using testing::tabDocument;

// A registry with the real layout provider and, when asked, the real flag manager with two flags.
class TabBarConfigTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the provider is present at the start of every
    // one; a test that wants none has to empty the registry itself.
    TabBarConfigTest() {
        registry->addService(kestrimo::UEMProvider::serviceIdentifier(), std::make_shared<kestrimo::UEMProvider>());
    }

    // Both flags go into a new manager on each call, so nothing carries over from an earlier one.
    // Repeated calls rely on the latest registration being the one that is found.
    void setFlags(bool packlet, bool builder) {
        auto flags = std::make_shared<venhallow::FeatureFlagManager>();
        flags->setFlags({venhallow::FeatureFlag("Packlet.newExperience", "Release", {}, packlet, {}, {}),
                         venhallow::FeatureFlag("MobileBuilder", "Release", {}, builder, {}, {})});
        registry->addService(venhallow::FeatureFlagManager::serviceIdentifier(), flags);
    }

    // Asks for `appId` and returns the one answer, which comes at once for documents of the main bundle.
    Result<TabBarConfig> request(const std::string& appId) {
        auto config = std::make_shared<AppTabBarConfig>(registry);
        std::vector<Result<TabBarConfig>> answers;
        // The callback writes to a local vector by reference, so the answer has to arrive before
        // this method returns.
        config->tabBarConfig(appId, [&](Result<TabBarConfig> result) { answers.push_back(std::move(result)); });
        // An ASSERT cannot be used here, because it returns without a value. The next line
        // therefore handles the empty case itself and keeps front() off an empty vector.
        EXPECT_EQ(answers.size(), 1u);
        if (answers.empty()) return Result<TabBarConfig>::failure(nullptr);
        return answers.front();
    }

    // A failure becomes the single entry "failure", which keeps it apart from a document that
    // succeeds without tabs and gives an empty vector.
    std::vector<std::string> labels(const std::string& appId) {
        const auto result = request(appId);
        std::vector<std::string> labels;
        if (result.isFailure()) return {"failure"};
        for (const auto& tab : result.value().tabs) labels.push_back(tab.label);
        return labels;
    }

    std::shared_ptr<WendrithServiceProvider> registry = std::make_shared<WendrithServiceProvider>();
};

// Each document has its own label, so the label that comes back tells which one was read. The
// second flag matters only together with the first: false and true still give "given", true and
// true give "nopacklet builder".
TEST_F(TabBarConfigTest, TheFlagsChooseTheDocument) {
    testing::TemporaryMainBundle bundle({
        {"given.json", tabDocument({route("1", "given", "icon", testing::recordPage("1"))})},
        {"tabbar_nopacklet_uem.json", tabDocument({route("1", "nopacklet", "icon", testing::recordPage("1"))})},
        {"tabbar_nopacklet_uem_builder.json",
         tabDocument({route("1", "nopacklet builder", "icon", testing::recordPage("1"))})},
    });
    // The row without flags has to stay first. It skips setFlags and so runs with no flag manager,
    // whereas after any other row that row's manager would still be registered.
    const struct {
        std::optional<std::pair<bool, bool>> flags;  // Packlet.newExperience, MobileBuilder
        std::string label;
    } cases[] = {
        {std::nullopt, "given"},
        {std::pair{false, false}, "given"},
        {std::pair{false, true}, "given"},
        {std::pair{true, false}, "nopacklet"},
        {std::pair{true, true}, "nopacklet builder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.flags) setFlags(c.flags->first, c.flags->second);
        EXPECT_EQ(labels("given.json"), std::vector<std::string>{c.label});
    }
}

TEST_F(TabBarConfigTest, RoutesBecomeTabsInOrderAndUnusableRoutesAreSkipped) {
    testing::TemporaryMainBundle bundle({
        {"tabs.json", tabDocument({
                          route("1", "Home", "home", testing::recordPage("001")),
                          route("2", "No icon name", std::nullopt, testing::recordPage("002")),
                          route("3", std::nullopt, "home", testing::recordPage("003")),
                          route("4", "No page", "home", std::nullopt),
                          route("5", "Unknown image", "nowhere", testing::namedPage("native__packletHome")),
                          route("6", "Quote \" in id", "home", testing::recordPage("a\"b")),
                      })},
        {"home.png", testsupport::kTwoByThreePNG},
    });
    auto document = nlohmann::json::parse(tabDocument({route("1", "Coloured", "home", testing::recordPage("001"))}));
    document["routes"][0]["iconColor"] = "#FF0000";
    // Written after the bundle was set up, because the colour has to be patched into the parsed
    // document first.
    bundle.write("coloured.json", document.dump());

    const auto result = request("tabs.json");
    ASSERT_TRUE(result.isSuccess());
    const auto& config = result.value();
    // Of the six routes, 2 lacks an icon name, 3 a label and 4 a page, so they are dropped. Routes
    // 1, 5 and 6 remain and become tabs 0, 1 and 2.
    ASSERT_EQ(config.tabs.size(), 3u);
    EXPECT_EQ(config.tabs[0].label, "Home");
    ASSERT_TRUE(config.tabs[0].icon);
    EXPECT_EQ(config.tabs[0].icon->name(), "home");
    EXPECT_EQ(testing::pageType(*config.tabs[0].destination), "standard__recordPage");
    EXPECT_EQ(config.tabs[1].label, "Unknown image");
    // An icon name without a matching image costs the tab only its icon; a route is dropped when
    // the name itself is absent.
    EXPECT_FALSE(config.tabs[1].icon);
    EXPECT_EQ(testing::pageType(*config.tabs[1].destination), "native__packletHome");
    const auto* quoted = config.tabs[2].destination.as<tessaline::Record>();
    ASSERT_NE(quoted, nullptr);
    // The quote would damage the page if the id were pasted into JSON text unescaped, so the same
    // three characters have to come back.
    EXPECT_EQ(quoted->id(), "a\"b");
    EXPECT_FALSE(config.selectedColor || config.unselectedColor || config.backgroundColor);

    const auto coloured = request("coloured.json");
    ASSERT_TRUE(coloured.isSuccess());
    ASSERT_EQ(coloured.value().tabs.size(), 1u);
    EXPECT_EQ(coloured.value().tabs[0].label, "Coloured");
}

// Separates two outcomes: a readable document without a usable route succeeds with no tabs, while
// one that lacks its logo, is cut short or does not exist fails.
TEST_F(TabBarConfigTest, DocumentsThatFailOrGiveNoTabs) {
    auto withoutLogo = nlohmann::json::parse(tabDocument({route("1", "Home", "home", testing::recordPage("1"))}));
    withoutLogo.erase("logo");
    testing::TemporaryMainBundle bundle({
        {"empty.json", tabDocument({})},
        {"skipped.json", tabDocument({route("1", "Home", std::nullopt, testing::recordPage("1"))})},
        {"nologo.json", withoutLogo.dump()},
        {"broken.json", "{"},
    });
    EXPECT_EQ(labels("empty.json"), std::vector<std::string>{});
    EXPECT_EQ(labels("skipped.json"), std::vector<std::string>{});
    for (const char* failing : {"nologo.json", "broken.json", "missing.json"}) {
        SCOPED_TRACE(failing);
        const auto result = request(failing);
        ASSERT_TRUE(result.isFailure());
        // Also rules out the failure without an error that `request` makes up when no answer came.
        EXPECT_NE(result.error(), nullptr);
    }
    const auto missing = request("missing.json");
    ASSERT_TRUE(missing.isFailure());
    EXPECT_NE(kestrimo::asKestrimoError(missing.error()), nullptr);
}

TEST_F(TabBarConfigTest, WithoutALayoutProviderTheRequestFailsAtOnce) {
    testing::TemporaryMainBundle bundle({{"tabs.json", tabDocument({route("1", "Home", "home", testing::recordPage("1"))})}});
    const struct {
        const char* name;
        std::shared_ptr<tessaline::Service> service;
    } cases[] = {
        {"nothing registered", nullptr},
        {"another type registered", std::make_shared<venhallow::FeatureFlagManager>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the constructor's provider and whatever the previous case added, so each case
        // starts from an empty registry.
        registry->setServicesById({});
        // The flag manager goes under a written-out identifier instead of its own, so that a
        // service is present but has the wrong type.
        if (c.service) registry->addService({"UEMProviderService", 1}, c.service);
        const auto result = request("tabs.json");
        ASSERT_TRUE(result.isFailure());
        const auto* error = dynamic_cast<const TabBarConfigError*>(result.error().get());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->kind(), TabBarConfigError::Kind::missingLayoutProvider);
    }
}

}  // namespace
}  // namespace wendrith
