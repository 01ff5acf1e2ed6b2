// The kill trials count the edits the demo server kept in its log; a log kept by an older server, or with
// lines that hold no edit, is counted without failing.
#include "TestSupport/HostRunner/OfflineEditTrial.h"

#include <gtest/gtest.h>

#include <fstream>

namespace testsupport {
namespace {

TEST(OfflineEditLogTest, OnlyEditsThatSetThePhoneCount) {
    const auto runFolder = std::filesystem::temp_directory_path() / "OfflineEditLog";
    std::filesystem::remove_all(runFolder);
    std::filesystem::create_directories(runFolder / "server");
    std::ofstream(runFolder / "server" / "record-edits.jsonl")
        << R"({"fields":{"Phone":"(628) 555-0001"},"id":"Account-1","key":"DRAFT-1"})" "\n"
        << R"({"id":"Account-1","key":"DRAFT-2"})" "\n"
        << R"({"fields":"Phone","id":"Account-1"})" "\n"
        << R"({"fields":{"Phone":6285550001},"id":"Account-1"})" "\n"
        << R"({"fields":{"Phone":null},"id":"Account-1"})" "\n"
        << R"({"fields":{"Name":"(628) 555-0001"},"id":"Account-1"})" "\n"
        << R"(["fields"])" "\n"
        << R"({"fields":{"Phone":"(628) 555-0001"},"id":"Account-1","key":"DRAFT-3"})" "\n"
        << R"({"fields":{"Phone":"(628) 555-0001"},"i)";
    EXPECT_EQ(serverEditsWithPhone(runFolder, "(628) 555-0001"), 2u);
    EXPECT_EQ(serverEditsWithPhone(runFolder, "(628) 555-0002"), 0u);
    EXPECT_EQ(serverEditsWithPhone(runFolder / "none", "(628) 555-0001"), 0u);
    std::filesystem::remove_all(runFolder);
}

}  // namespace
}  // namespace testsupport
