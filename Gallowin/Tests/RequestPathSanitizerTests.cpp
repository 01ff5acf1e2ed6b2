/*
 * Checks how record ids are recognised in a request path and how they are masked. One segment that
 * passes as an id triggers the masking of the entire path; without such a segment the result is an
 * empty string, not the path unchanged.
 */
#include "Gallowin/Domain/Setup/RequestPathSanitizer.h"

#include <gtest/gtest.h>

namespace gallowin {
namespace {

TEST(RequestPathSanitizerTest, RecordIDSegmentsAreFifteenOrEighteenCharactersWithALongRun) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"001A00000123456", true},        // 15
        {"001A0000012345678A", true},     // 18
        {"001A000001234567", false},      // 16
        {"001A0000012345678", false},     // 17
        {"001A0000012345678AB", false},   // 19
        {"---aaaaaaaaaaaaaaa", true},     // 18 with a run of 15
        {"aaaaaaa-aaaaaaaaaa", false},    // 18 without a run of 15
        {"", false},
    };
    for (const auto& [segment, expected] : cases) EXPECT_EQ(requestPathContainsValidRecordID(segment), expected) << segment;
}

TEST(RequestPathSanitizerTest, MasksEveryIdRunOnceAnIdSegmentTriggersIt) {
    // The mask is the first three characters of the triggering segment plus "recordID", and it
    // replaces runs of 15 to 18 characters wherever they stand, even behind "ids=". Forty x's are
    // consumed as 18 + 18, leaving four; thirty-four as 18 + 16, leaving none.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/services/data/v58.0/ui-api/records/a1b2c3d4e5f6g7h8i9", "/services/data/v58.0/ui-api/records/a1brecordID"},
        {"/services/data/v58.0/ui-api/records", ""},
        {"/ui-api/records/001A000001234567", ""},                          // 16 alone does not trigger
        {"/ui-api/records/001A000001234567/005A00000123456",             // 15 triggers, 16 masked too
         "/ui-api/records/005recordID/005recordID"},
        {"/batch/a1b2c3d4e5f6g7h8i9/ids=001A0000012345678A,001B00000123456",
         "/batch/a1brecordID/ids=a1brecordID,a1brecordID"},
        {"/r/a1b2c3d4e5f6g7h8i9/" + std::string(40, 'x'), "/r/a1brecordID/a1brecordIDa1brecordIDxxxx"},
        {"/r/a1b2c3d4e5f6g7h8i9/" + std::string(34, 'x'), "/r/a1brecordID/a1brecordIDa1brecordID"},
        {"/r/$&$aaaaaaaaaaaaaaa", "/r/$&$$&$recordID"},                     // the template is literal
        {"", ""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(sanitizeString(path), expected) << path;
}

}  // namespace
}  // namespace gallowin
