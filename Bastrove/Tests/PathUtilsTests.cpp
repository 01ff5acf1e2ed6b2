/*
 * Checks the database folder PathUtils gives for the signed-in user, under a temporary data root
 * that each test creates first. An account from makeAccount is set on a local account manager, and
 * its ids decide the path users/<user folder>/Library/vsdk_db. The cases cover owner-only
 * permissions, ids that might leave the root or share a folder, and the states that give no
 * folder.
 */
#include "Bastrove/Tests/AccountFixtures.h"
#include "Bastrove/Utilities/PathUtils.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "TestSupport/ContractDoubles/FileModes.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace bastrove {
namespace {

namespace fs = std::filesystem;
using outside::quorvanesdk::QVUserAccountManager;
using testing::makeAccount;

// Both paths are resolved first, so ".." cannot fake a match. The added "/" keeps siblings out:
// "/tmp/users2/a" does not start with "/tmp/users/". The root itself does not count as inside.
bool isInside(const fs::path& path, const fs::path& root) {
    const auto canonicalRoot = fs::weakly_canonical(root).string() + "/";
    return fs::weakly_canonical(path).string().rfind(canonicalRoot, 0) == 0;
}

TEST(PathUtilsTest, EachUserGetsAPrivateMarkedFolderInsideTheRoot) {
    testsupport::TemporaryDataRoot root("bastrove-paths-");
    // Under 022 a plainly created directory would be 0755, so the owner-only checks below cannot
    // pass thanks to a strict umask of the environment.
    const testsupport::ScopedUmask umask(022);
    struct Case {
        std::string userId, orgId;
    };
    // User id first, then org id. Joined as they stand, "../x" or ".." would climb out of the
    // user's folder and "a/b" would add a level.
    const std::vector<Case> cases{{"005A", "00DA"}, {"005B", "00DA"}, {"../x", "00DA"}, {"005A", "a/b"}, {"..", ".."}};
    std::vector<std::string> folders;
    for (const auto& c : cases) {
        QVUserAccountManager uam;
        uam.setCurrentUser(makeAccount(c.userId, c.orgId));
        const auto folder = PathUtils(uam).vsdkDatabaseDirectoryForCurrentUser();
        ASSERT_TRUE(folder) << c.userId << " " << c.orgId;
        const fs::path path(*folder);
        EXPECT_EQ(path.parent_path().filename(), "Library");
        EXPECT_EQ(path.filename(), "vsdk_db");
        EXPECT_TRUE(isInside(path, root.path() / "users")) << *folder;
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(fs::is_regular_file(path / PathUtils::kExcludedFromBackupMarker));
        EXPECT_EQ(testsupport::entriesOpenToOthers(path.parent_path()), std::vector<fs::path>{});
        EXPECT_EQ(PathUtils(uam).vsdkDatabaseDirectoryForCurrentUser(), folder) << "asking again, same folder";
        folders.push_back(*folder);
    }
    // std::unique finds adjacent duplicates only, hence the sort.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(std::unique(folders.begin(), folders.end()), folders.end()) << "every user has a folder of its own";
}

// The user folder's name: unchanged for ids without "/" or "%" (folders made before stay in use), apart
// for ids that would join to the same text, and none for an empty id.
TEST(PathUtilsTest, UserFolderNamesKeepOldNamesAndNeverCoincide) {
    testsupport::TemporaryDataRoot root("bastrove-paths-");
    struct Case {
        std::string orgId, userId;
        std::optional<std::string> folder;  // the user folder's name
    };
    // Org id first here. The names match escaping each id, joining with "/" and escaping again:
    // "00DA/005A" becomes "00DA%2F005A", then "00DA%252F005A", while the joining "/" is escaped
    // once, to "%2F".
    const std::vector<Case> cases{
        {"00DA", "005A", "00DA%2F005A"},
        {"00D.A", "005-A_x", "00D.A%2F005-A_x"},
        {".00DA", "005A", "%2E00DA%2F005A"},
        {"00DA/005A", "x", "00DA%252F005A%2Fx"},
        {"00DA", "005A/x", "00DA%2F005A%252Fx"},
        {"00DA%2F005A", "x", "00DA%25252F005A%2Fx"},
        {"", "005A", std::nullopt},
        {"00DA", "", std::nullopt},
    };
    for (const auto& c : cases) {
        QVUserAccountManager uam;
        uam.setCurrentUser(makeAccount(c.userId, c.orgId));
        const auto folder = PathUtils(uam).vsdkDatabaseDirectoryForCurrentUser();
        if (!c.folder) {
            EXPECT_FALSE(folder) << c.orgId << " " << c.userId;
            continue;
        }
        ASSERT_TRUE(folder) << c.orgId << " " << c.userId;
        // Two parents up from vsdk_db, past Library, is the user folder.
        EXPECT_EQ(fs::path(*folder).parent_path().parent_path(), root.path() / "users" / *c.folder);
    }
}

TEST(PathUtilsTest, NobodySignedInGivesNoFolder) {
    testsupport::TemporaryDataRoot root("bastrove-paths-");
    QVUserAccountManager uam;
    EXPECT_EQ(PathUtils(uam).vsdkDatabaseDirectoryForCurrentUser(), std::nullopt);
}

}  // namespace
}  // namespace bastrove
