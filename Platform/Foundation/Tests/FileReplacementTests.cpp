#include "Platform/Foundation/FileReplacement.h"

#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace platform::foundation {
namespace {

namespace fs = std::filesystem;
using testing::CutShortFileCalls;
using testing::RecordingFileCalls;
using testing::WriteCutShort;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class FileReplacementTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder_;
    const fs::path file_ = folder_.path() / "store.json";
};

TEST_F(FileReplacementTest, TheFileIsFlushedBeforeItsRenameAndTheFolderAfter) {
    {
        RecordingFileCalls calls;
        ScopedFileCalls scope(calls);
        replaceFile(file_, "first");
        EXPECT_EQ(calls.callsFor(file_), (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));
    }
    RecordingFileCalls calls;
    ScopedFileCalls scope(calls);
    replaceFile(file_, "second", Durability::deferred);
    EXPECT_EQ(contentsOf(file_), "second");
    EXPECT_EQ(calls.callsFor(file_), std::vector<std::string>{"rename"});
    EXPECT_TRUE(flushReplacedFiles({file_, folder_.path() / "never written"}));
    EXPECT_EQ(calls.callsFor(file_), (std::vector<std::string>{"rename", "flush", "flush folder"}));

    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(folder_.path()), std::set<std::string>{"store.json"});
}

// File calls that fail the one call named.
class FailingFileCalls : public FileCalls {
public:
    explicit FailingFileCalls(std::string failing) : failing_(std::move(failing)) {}
    int flushFile(int fd, const fs::path& file) override {
        return failing_ == "flush" ? failure() : FileCalls::flushFile(fd, file);
    }
    int renameFile(const fs::path& from, const fs::path& to) override {
        return failing_ == "rename" ? failure() : FileCalls::renameFile(from, to);
    }

private:
    static int failure() {
        errno = EIO;
        return -1;
    }
    const std::string failing_;
};

TEST_F(FileReplacementTest, AFailedFlushOrRenameLeavesTheOldContentsAndNoTemporary) {
    for (const std::string failing : {"flush", "rename"}) {
        SCOPED_TRACE(failing);
        replaceFile(file_, "old");
        FailingFileCalls calls(failing);
        ScopedFileCalls scope(calls);
        EXPECT_THROW(replaceFile(file_, "new"), fs::filesystem_error);
        EXPECT_EQ(contentsOf(file_), "old");
        EXPECT_EQ(namesIn(folder_.path()), std::set<std::string>{"store.json"});
    }
}

// File calls that clean the folder up while a replacement is between its write and its rename, as a
// store opened at that moment by another thread or process would.
class CleaningFileCalls : public FileCalls {
public:
    int flushFile(int fd, const fs::path& file) override {
        removed += removeLeftoverTemporaries(file.parent_path());
        return FileCalls::flushFile(fd, file);
    }
    std::size_t removed = 0;
};

TEST_F(FileReplacementTest, LeftoverTemporariesAreRemovedAndNothingElse) {
    replaceFile(file_, "old");
    {
        CutShortFileCalls calls("store.json");
        ScopedFileCalls scope(calls);
        EXPECT_THROW(replaceFile(file_, std::string(262'144, 'x')), WriteCutShort);
    }
    ASSERT_EQ(namesIn(folder_.path()).size(), 2u) << "the cut write left its temporary";
    const std::vector<std::string> foreign{"notes.txt", "store.json.backup", ".hidden", ".store.json.tmp-12345",
                                           ".store.json.tmp-12345!", ".tmp-Ab12Cd", "store.json.tmp-Ab12Cd"};
    for (const auto& name : foreign) std::ofstream(folder_.path() / name) << "kept";
    fs::create_directory(folder_.path() / ".folder.tmp-Ab12Cd");

    {
        CleaningFileCalls cleaning;
        ScopedFileCalls scope(cleaning);
        replaceFile(folder_.path() / "other.json", "written while the folder is cleaned");
        EXPECT_EQ(cleaning.removed, 1u) << "only the cut write's temporary, not the running one's";
    }
    EXPECT_EQ(removeLeftoverTemporaries(folder_.path()), 0u);
    EXPECT_EQ(contentsOf(file_), "old");
    EXPECT_EQ(contentsOf(folder_.path() / "other.json"), "written while the folder is cleaned");
    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert({"store.json", "other.json", ".folder.tmp-Ab12Cd"});
    EXPECT_EQ(namesIn(folder_.path()), expected);
    EXPECT_EQ(removeLeftoverTemporaries(folder_.path() / "missing"), 0u);
}

}  // namespace
}  // namespace platform::foundation
