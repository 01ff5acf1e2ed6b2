#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {

// The program's own entry on a fresh root, played as a user against the demo-mode server: the login
// screen, the first tab screen, each tab, the first sync, the offline home, the profile menu, then the
// server stopped and the application rebuilt from the cache; background telemetry reaches the server.
TEST(HostEndToEndTour, SignsInOnAFreshRootToursTheTabsAndRebuildsOfflineFromTheCache) {
    TemporaryDataRoot folder{"HostEndToEndTour."};
    std::ostringstream output;
    EntryRunner runner(EntryRunner::Options{folder.path() / "run", 20, true, {}, {}}, output);
    try {
        runner.startUp();
        runner.tour();
        const auto summary = runner.finish();
        EXPECT_FALSE(summary.warm);
        EXPECT_EQ(summary.tabs, 4u);
        EXPECT_GE(summary.plugins, 2u);
        EXPECT_GE(summary.uploads, 1u);
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }
    const auto text = output.str();
    for (const std::string expected :
         {"data root: ", "(cold)", "AppTabBarController", "tab 0 \"Offline\":", "tab 1 \"Drafts\":",
          "sync: completed: Account 20/20, Contact 20/20, Opportunity 20/20 (60 records)", "profile menu:\n",
          "[profileMenu]", "tab 2 \"Records\":", "quick actions:\n", "drafts:\n", "[listview-drafts]", "tools:\n",
          "[ttl-metadata] \"60\"", "[ttl-recorddata] \"120\"", "server: stopped",
          "offline: the app booted from the cache", "summary: run=cold"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "run" / "screens" / "first-tab.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "run" / "screens" / "tools.png"));
}

}  // namespace
}  // namespace testsupport
