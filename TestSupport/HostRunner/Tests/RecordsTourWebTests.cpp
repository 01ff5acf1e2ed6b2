// The run's Records step over the program's own entry: it walks the Records tab from the object types to
// a launched quick action and leaves the pictures and dumps of its screens.
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {

TEST(RecordsTourWebTest, TheRecordsStepWalksTheThreeListsAndPicturesEachScreen) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    std::ostringstream output;
    EntryRunner::Options options;
    options.runFolder = folder.path();
    options.recordsPerType = 5;
    options.fresh = true;
    options.deadline = deadline.at();
    EntryRunner runner(std::move(options), output);
    try {
        runner.startUp();
        runner.tourRecords();
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }

    const auto printed = output.str();
    EXPECT_NE(printed.find("6 records: 3 object types; Account: 5 recent records; "), std::string::npos) << printed;
    // (The tour's own folders: screens/ and dumps/ name them once a tour is whole.)
    EXPECT_NE(printed.find("screens: screens-1/record-types.png, screens-1/records.png, "
                           "screens-1/records-quick-actions.png, "
                           "screens-1/records-quick-action.png"),
              std::string::npos)
        << printed;
    const auto dumps = folder.path() / "dumps-1";
    EXPECT_NE(testing::readFile(dumps / "records.txt").find("\"Account 1\""), std::string::npos);
    EXPECT_NE(testing::readFile(dumps / "records-quick-actions.txt").find("\"Log a Call\""), std::string::npos);
    for (const std::string name : {"record-types", "records", "records-quick-actions", "records-quick-action"}) {
        EXPECT_TRUE(testing::readFile(folder.path() / "screens-1" / (name + ".png")).starts_with("\x89PNG")) << name;
    }
}

}  // namespace
}  // namespace testsupport
