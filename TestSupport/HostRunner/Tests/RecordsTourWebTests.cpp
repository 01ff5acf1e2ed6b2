// The run's Records step over the program's own entry: it walks the Records tab from the object types to
// a launched quick action and leaves the page's picture.
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {

TEST(RecordsTourWebTest, TheRecordsStepPrintsTheThreeListsAndPicturesTheLaunchedPage) {
    testing::RunFolder folder;
    std::ostringstream output;
    EntryRunner::Options options;
    options.runFolder = folder.path();
    options.recordsPerType = 5;
    options.fresh = true;
    EntryRunner runner(std::move(options), output);
    runner.startUp();
    runner.tourRecords();

    const auto printed = output.str();
    const auto types = printed.find("object types:\n");
    const auto records = printed.find("records:\n", types);
    const auto actions = printed.find("quick actions:\n", records);
    ASSERT_NE(types, std::string::npos) << printed;
    ASSERT_NE(records, std::string::npos) << printed;
    ASSERT_NE(actions, std::string::npos) << printed;
    EXPECT_NE(printed.substr(types, records - types).find("[row_Account]"), std::string::npos) << printed;
    EXPECT_NE(printed.substr(records, actions - records).find("\"Edge & Sons\""), std::string::npos) << printed;
    EXPECT_NE(printed.substr(actions).find("\"Log a Call\""), std::string::npos) << printed;

    const auto picture = folder.path() / "screens" / "records-quick-action.png";
    EXPECT_NE(printed.find("screen: " + picture.string()), std::string::npos) << printed;
    EXPECT_TRUE(testing::readFile(picture).starts_with("\x89PNG")) << printed;
}

}  // namespace
}  // namespace testsupport
