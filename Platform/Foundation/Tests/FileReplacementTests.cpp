/*
 * Holds file replacement to its promise that a target has either its old contents or the whole of
 * the new ones. Contents go to a temporary file beside the target, which is flushed and renamed
 * over it, and then the folder is flushed. The tests swap in file calls that record, fail, run out
 * of room or break off midway, then look at the targets, the folder's names and the recorded
 * order. Old contents are written before such a double is in place, so that only the replacement
 * under test meets it.
 */
#include "Platform/Foundation/FileReplacement.h"

#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::foundation {
namespace {

namespace fs = std::filesystem;
using testing::CutShortFileCalls;
using testing::FailingFileCalls;
using testing::FullDiskFileCalls;
using testing::RecordingFileCalls;
using testing::ReplacedAfterRenameFileCalls;
using testing::WriteCutShort;

// A file that cannot be opened reads as empty text, so a test that expects a file to be absent has
// to ask for that separately.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lists subfolders as well as files but does not descend into them. Comparing the whole set also
// catches a temporary left behind.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The leading `::` is needed: inside this namespace a bare `testing` finds
// platform::foundation::testing, where the doubles live, and not GoogleTest's.
class FileReplacementTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder_;
    // Members are initialised in the order they are declared, so `folder_` has to stay above the
    // path built from it.
    const fs::path file_ = folder_.path() / "store.json";
};

TEST_F(FileReplacementTest, TheFileIsFlushedBeforeItsRenameAndTheFolderAfter) {
    RecordingFileCalls calls;
    // Declared after the double it installs, so it is destroyed first and the process does not
    // keep using a double that is gone.
    ScopedFileCalls scope(calls);
    replaceFile(file_, "first");
    EXPECT_EQ(calls.callsFor(file_), (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));

    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    // The mask drops the file type bits; what remains says that only the owner may read or write
    // the new file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(folder_.path()), std::set<std::string>{"store.json"});
}

// Writes a temporary for each target but neither flushes nor renames it; the targets change only
// once the result goes to commitReplacements. A result that is dropped instead leaves nothing
// behind.
std::vector<PreparedReplacement> prepareAll(const std::vector<std::pair<fs::path, std::string>>& writes) {
    std::vector<PreparedReplacement> prepared;
    for (const auto& [file, contents] : writes) {
        const std::string_view pieces[] = {contents};
        prepared.push_back(prepareReplacement(file, pieces));
    }
    return prepared;
}

// A batch leaves its files as they were until its commit, which flushes every temporary before the first
// rename, and each folder once after the last one.
// A replacement answers the identity of the file it put in place, read from its own descriptor: the file at
// the name while no one else writes it, and not the one another writer put there right after the rename.
TEST_F(FileReplacementTest, AReplacementAnswersTheIdentityOfTheFileItPutInPlace) {
    const auto first = replaceFile(file_, "first");
    EXPECT_EQ(identityOf(file_), first);
    const std::string_view pieces[] = {"sec", "ond!"};
    const auto second = replaceFile(file_, pieces);
    EXPECT_EQ(identityOf(file_), second);
    // The name is the same but the file is a new one, so its identity differs. The size is the sum
    // of the pieces, 3 + 4 = 7.
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size, 7);

    ReplacedAfterRenameFileCalls another(file_.filename().string(), "another writer's");
    ScopedFileCalls scope(another);
    const auto third = replaceFile(file_, [](const std::function<void(std::string_view)>& write) { write("third"); });
    // Without this check the rest could pass with no other writer having stepped in.
    ASSERT_EQ(another.replaced(), 1);
    EXPECT_EQ(contentsOf(file_), "another writer's");
    EXPECT_NE(identityOf(file_), third);
    // "third" has 5 bytes and the other writer's contents 16, so an identity read by name after
    // the rename would give itself away here.
    EXPECT_EQ(third.size, 5);
}

// Four targets in two folders, one existing and one new in each, so that a flush per folder can be
// told from a flush per file.
TEST_F(FileReplacementTest, ABatchFlushesEveryFileBeforeAnyRenameAndEachFolderOnceAfter) {
    const auto other = folder_.path() / "other";
    fs::create_directory(other);
    replaceFile(file_, "old");
    replaceFile(other / "b.json", "old b");
    const std::vector<std::pair<fs::path, std::string>> writes{
        {file_, "new"}, {other / "b.json", "new b"}, {folder_.path() / "c.json", "new c"}, {other / "d.json", "new d"}};

    RecordingFileCalls calls;
    ScopedFileCalls scope(calls);
    auto prepared = prepareAll(writes);
    // The returned batch is destroyed at the end of this statement, uncommitted. Its temporary
    // must be gone from the listing at the end, and it must add nothing to the recorded calls.
    prepareAll({{folder_.path() / "dropped.json", "never committed"}});
    EXPECT_EQ(contentsOf(file_), "old");
    EXPECT_EQ(contentsOf(other / "b.json"), "old b");
    EXPECT_FALSE(fs::exists(folder_.path() / "c.json"));
    EXPECT_EQ(contentsOf(prepared[2].temporaryFile()), "new c");
    // Preparing has already written the contents, yet nothing has been flushed: the flushes belong
    // to the commit.
    EXPECT_TRUE(calls.calls().empty());

    commitReplacements(std::move(prepared));
    for (const auto& [file, contents] : writes) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(contentsOf(file), contents);
        EXPECT_EQ(calls.callsFor(file), (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));
    }
    const auto made = calls.calls();
    // Four flushes, four renames and one flush for each of the two folders make 10 calls: indexes
    // 0 to 3, 4 to 7, and 8 and 9.
    ASSERT_EQ(made.size(), 2 * writes.size() + 2);
    for (std::size_t index = 0; index < made.size(); ++index) {
        const auto expected = index < writes.size() ? "flush" : index < 2 * writes.size() ? "rename" : "flush folder";
        EXPECT_EQ(made[index].name, expected) << index;
    }
    EXPECT_EQ(namesIn(folder_.path()), (std::set<std::string>{"store.json", "c.json", "other"}));
    EXPECT_EQ(namesIn(other), (std::set<std::string>{"b.json", "d.json"}));
}

// A flush that fails keeps its file's old contents and puts the rest of the batch in place; a crash in
// the middle of the flushes puts nothing in place and leaves the temporaries for the next cleanup.
TEST_F(FileReplacementTest, ABatchCutShortLeavesNoFileItDidNotFlushInPlace) {
    const std::vector<std::string> names{"a.json", "b.json", "c.json"};
    struct Case {
        const char* name;
        // A factory, so that the double is made only after the old contents are written and starts
        // each case with fresh state.
        std::function<std::unique_ptr<FileCalls>()> calls;
        std::set<std::string> replaced;
        // How many temporaries the later cleanup finds. A reported failure leaves none, as the
        // commit removes its own; the simulated crash leaves all three, including that of
        // "a.json", since no rename had begun.
        std::size_t leftovers;
    };
    const std::vector<Case> cases{
        {"a flush fails", [] { return std::make_unique<FailingFileCalls>("flush", "b.json"); }, {"a.json", "c.json"}, 0},
        {"a rename fails", [] { return std::make_unique<FailingFileCalls>("rename", "a.json"); }, {"b.json", "c.json"}, 0},
        {"a crash while flushing", [] { return std::make_unique<CutShortFileCalls>("b.json"); }, {}, names.size()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<std::pair<fs::path, std::string>> writes;
        for (const auto& name : names) {
            replaceFile(folder_.path() / name, "old " + name);
            writes.emplace_back(folder_.path() / name, "new " + name);
        }
        const auto calls = testCase.calls();
        ScopedFileCalls scope(*calls);
        // A failed call surfaces as a filesystem_error, after the rest of the batch has been put
        // in place. WriteCutShort is not a std::exception and needs its own handler. Returning
        // normally is the one wrong outcome.
        try {
            commitReplacements(prepareAll(writes));
            ADD_FAILURE() << "the commit reported no failure";
        } catch (const fs::filesystem_error&) {
        } catch (const WriteCutShort&) {
        }
        for (const auto& name : names) {
            const auto prefix = testCase.replaced.contains(name) ? "new " : "old ";
            EXPECT_EQ(contentsOf(folder_.path() / name), prefix + name);
        }
        EXPECT_EQ(removeLeftoverTemporaries(folder_.path()), testCase.leftovers);
        EXPECT_EQ(namesIn(folder_.path()), std::set<std::string>(names.begin(), names.end()));
    }
}

TEST_F(FileReplacementTest, AFailedFlushOrRenameLeavesTheOldContentsAndNoTemporary) {
    for (const std::string failing : {"flush", "rename"}) {
        SCOPED_TRACE(failing);
        replaceFile(file_, "old");
        // With no name given, the double fails the chosen call for every file. It goes out of
        // scope at the end of each round, so the next round can write "old" again.
        FailingFileCalls calls(failing);
        ScopedFileCalls scope(calls);
        EXPECT_THROW(replaceFile(file_, "new"), fs::filesystem_error);
        EXPECT_EQ(contentsOf(file_), "old");
        EXPECT_EQ(namesIn(folder_.path()), std::set<std::string>{"store.json"});
    }
}

// Contents written as they are made land as written, durably; a writer that throws, or a disk that fills
// up, in the middle of the write leaves the old contents and no temporary, and what the writer threw is
// what the caller catches.
TEST_F(FileReplacementTest, ContentsWrittenAsTheyAreMadeReplaceTheFileWholeOrNotAtAll) {
    // Larger than the 100,000 bytes of room in one case below, so that the disk fills up partway
    // through this one write.
    const std::string large(300'000, 'n');
    const ContentsWriter threeWrites = [&large](const std::function<void(std::string_view)>& write) {
        write("{\"records\":");
        write(large);
        write("}");
    };
    RecordingFileCalls calls;
    {
        ScopedFileCalls scope(calls);
        replaceFile(file_, threeWrites);
    }
    EXPECT_EQ(contentsOf(file_), "{\"records\":" + large + "}");
    EXPECT_EQ(calls.callsFor(file_), (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));

    struct Case {
        const char* what;
        std::size_t room;  // on the disk, for the new contents
        std::function<void()> replace;
        std::function<bool(std::exception_ptr)> expected;
    };
    // Accepts only a filesystem_error that carries the disk-full code, so a failure for some other
    // reason does not count.
    const auto isDiskFull = [](std::exception_ptr thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const fs::filesystem_error& error) {
            return error.code() == std::errc::no_space_on_device;
        } catch (...) {
            return false;
        }
    };
    // The first case has room to spare, so only the writer's own exception can stop it. In the
    // second, the 11 opening bytes and 99,989 of `large` fit. In the third, the first piece of
    // 300,000 bytes fits and the second runs out after 100,000.
    const Case cases[] = {
        {"a writer that throws after its first write", 1'000'000,
         [&] {
             replaceFile(file_, [&large](const std::function<void(std::string_view)>& write) {
                 write(large);
                 throw std::runtime_error("cannot seal");
             });
         },
         [](std::exception_ptr thrown) {
             try {
                 std::rethrow_exception(thrown);
             } catch (const std::runtime_error& error) {
                 return std::string(error.what()) == "cannot seal";
             } catch (...) {
                 return false;
             }
         }},
        {"a disk full in the middle of a writer's writes", 100'000, [&] { replaceFile(file_, threeWrites); },
         isDiskFull},
        {"a disk full in the middle of the pieces", 400'000,
         [&] {
             const std::string_view pieces[] = {large, large};
             replaceFile(file_, pieces);
         },
         isDiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replaceFile(file_, "old");
        FullDiskFileCalls full(c.room, "store.json");
        ScopedFileCalls scope(full);
        // Kept past the handler so that the exception's type and code can be examined once the
        // write is over.
        std::exception_ptr thrown;
        try {
            c.replace();
        } catch (...) {
            thrown = std::current_exception();
        }
        // Has to stop the test when nothing was thrown, because rethrowing an empty exception_ptr
        // is undefined.
        ASSERT_TRUE(thrown);
        EXPECT_TRUE(c.expected(thrown));
        EXPECT_EQ(contentsOf(file_), "old");
        EXPECT_EQ(namesIn(folder_.path()), std::set<std::string>{"store.json"});
    }
}

// File calls that clean the folder up while a replacement is between its write and its rename, as a
// store opened at that moment by another thread or process would.
class CleaningFileCalls : public FileCalls {
public:
    int flushFile(int fd, const fs::path& file) override {
        // Runs when the contents are written but the rename is still to come, the moment at which
        // a careless cleanup would take the temporary in use.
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
    // The two names are store.json and the temporary that the cut write left.
    ASSERT_EQ(namesIn(folder_.path()).size(), 2u) << "the cut write left its temporary";
    // Near misses of a temporary's name: a suffix of five characters, one that holds "!", no file
    // name before ".tmp-", and no leading dot. The others are ordinary files that a user or
    // program might keep there.
    const std::vector<std::string> foreign{"notes.txt", "store.json.backup", ".hidden", ".store.json.tmp-12345",
                                           ".store.json.tmp-12345!", ".tmp-Ab12Cd", "store.json.tmp-Ab12Cd"};
    for (const auto& name : foreign) std::ofstream(folder_.path() / name) << "kept";
    // Its name has the form of a temporary's, so it is spared only because it is a folder.
    fs::create_directory(folder_.path() / ".folder.tmp-Ab12Cd");

    {
        CleaningFileCalls cleaning;
        ScopedFileCalls scope(cleaning);
        // Two temporaries exist during this flush, the cut write's and this one's own. Had the
        // cleanup taken the latter, the rename would have had no file to move.
        replaceFile(folder_.path() / "other.json", "written while the folder is cleaned");
        EXPECT_EQ(cleaning.removed, 1u) << "only the cut write's temporary, not the running one's";
    }
    EXPECT_EQ(removeLeftoverTemporaries(folder_.path()), 0u);
    EXPECT_EQ(contentsOf(file_), "old");
    EXPECT_EQ(contentsOf(folder_.path() / "other.json"), "written while the folder is cleaned");
    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert({"store.json", "other.json", ".folder.tmp-Ab12Cd"});
    EXPECT_EQ(namesIn(folder_.path()), expected);
    // A folder that does not exist counts as having nothing to remove and is not an error.
    EXPECT_EQ(removeLeftoverTemporaries(folder_.path() / "missing"), 0u);
}

}  // namespace
}  // namespace platform::foundation
