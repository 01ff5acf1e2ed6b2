// Each tour's pictures and dumps go to folders of their own; screens/ and dumps/ name those of the last tour
// that ended whole, so a tour that stops or fails takes nothing of that set, and what it left goes when the
// next tour starts. A run folder of the older layout (real screens/ and dumps/ folders) keeps them until a
// tour ends whole.
#include "TestSupport/HostRunner/TourFolders.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// A tour in `runFolder` that writes `picture` into its folders; kept when it ends whole.
TourOutput::Folders tour(const fs::path& runFolder, const std::string& picture, bool whole) {
    const auto folders = newTourFolders(runFolder);
    fs::create_directories(runFolder / folders.pictures);
    fs::create_directories(runFolder / folders.dumps);
    std::ofstream(runFolder / folders.pictures / (picture + ".png")) << picture;
    std::ofstream(runFolder / folders.dumps / (picture + ".txt")) << picture;
    if (whole) keepWholeTour(runFolder, folders);
    return folders;
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(TourFoldersTest, AStoppedTourKeepsTheLastWholeSetAndTheNextTourRemovesWhatItLeft) {
    platform::foundation::testing::TemporaryFolder folder;
    const auto run = folder.path() / "run";
    const auto first = tour(run, "first", true);
    EXPECT_EQ(first.pictures, "screens-1");
    EXPECT_EQ(first.dumps, "dumps-1");
    EXPECT_EQ(entries(run / "screens"), std::set<std::string>{"first.png"});
    EXPECT_EQ(entries(run / "dumps"), std::set<std::string>{"first.txt"});

    // Stopped: the whole set stays where it was named, the stopped tour's beside it.
    const auto stopped = tour(run, "stopped", false);
    EXPECT_EQ(stopped.pictures, "screens-2");
    EXPECT_EQ(entries(run / "screens"), std::set<std::string>{"first.png"});
    EXPECT_EQ(entries(run / "screens-2"), std::set<std::string>{"stopped.png"});

    // The next tour removes the stopped one's folders; once whole, its set is named and the first's goes.
    const auto next = newTourFolders(run);
    EXPECT_EQ(next.pictures, "screens-3");
    EXPECT_FALSE(fs::exists(run / "screens-2"));
    EXPECT_FALSE(fs::exists(run / "dumps-2"));
    EXPECT_EQ(entries(run / "screens"), std::set<std::string>{"first.png"});
    fs::create_directories(run / next.pictures);
    fs::create_directories(run / next.dumps);
    keepWholeTour(run, next);
    EXPECT_TRUE(entries(run / "screens").empty());
    EXPECT_EQ(entries(run), (std::set<std::string>{"screens", "dumps", "screens-3", "dumps-3"}));
}

TEST(TourFoldersTest, TheOlderLayoutsFoldersStayUntilATourEndsWhole) {
    platform::foundation::testing::TemporaryFolder folder;
    const auto run = folder.path() / "run";
    fs::create_directories(run / "screens");
    fs::create_directories(run / "dumps");
    std::ofstream(run / "screens" / "old.png") << "old";
    tour(run, "stopped", false);
    EXPECT_EQ(entries(run / "screens"), std::set<std::string>{"old.png"});
    tour(run, "whole", true);
    EXPECT_TRUE(fs::is_symlink(run / "screens"));
    EXPECT_EQ(entries(run / "screens"), std::set<std::string>{"whole.png"});
    EXPECT_EQ(entries(run), (std::set<std::string>{"screens", "dumps", "screens-2", "dumps-2"}));
}

}  // namespace
}  // namespace testsupport
