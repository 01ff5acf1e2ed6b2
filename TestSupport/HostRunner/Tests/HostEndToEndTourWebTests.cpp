#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {

// The program's own entry on a fresh root, played as a user against the demo-mode server: the login
// screen, the first tab screen, each tab, the first sync, the offline home with its primed records and a
// record's page, the profile menu opened and closed, then the server stopped and the application rebuilt
// from the cache, still listing the records; background telemetry reaches the server.
TEST(HostEndToEndTour, SignsInOnAFreshRootToursTheTabsAndRebuildsOfflineFromTheCache) {
    TemporaryDataRoot folder{"HostEndToEndTour."};
    std::ostringstream output;
    {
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
    }  // the runner writes its log as it ends
    const auto text = output.str();
    for (const std::string expected :
         {"data root: ", "(cold)", "AppTabBarController", "tab 0 \"Offline\":", "tab 1 \"Drafts\":",
          "sync: completed: Account 20/20, Contact 20/20, Opportunity 20/20 (60 records)", "profile menu:\n",
          "[profileMenu]", "tab 2 \"Records\":", "quick actions:\n", "drafts:\n", "[listview-drafts]", "tools:\n",
          "[ttl-metadata] \"60\"", "[ttl-recorddata] \"120\"", "server: stopped",
          "offline: the app booted from the cache and lists 20 records", "summary: run=cold",
          "offline list:\n", "[packlet_record_row]", "profile menu: closed"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The tour's fault lines: none.
    for (const std::string fault : {"not opened", "not closed", "offline list: no answer", "Downloading records"}) {
        EXPECT_EQ(text.find(fault), std::string::npos) << fault << "\n" << text;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "run" / "screens" / "first-tab.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "run" / "screens" / "tools.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "run" / "screens" / "offline-record.png"));
    // The log is private like the data root's files.
    const auto log = folder.path() / "run" / "logs" / "host.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace testsupport
