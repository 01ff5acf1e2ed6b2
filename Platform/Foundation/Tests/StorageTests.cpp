/*
 * Checks where application data lives and how it reaches the disk: private folders, one folder per
 * user, and a key-value store kept in a JSON file. Folder creation and file replacement go through
 * a replaceable set of file calls, so tests can record their order, make them fail, hold them at a
 * gate or cut a write short. The fixture points the process-wide data root into a temporary folder
 * and clears it afterwards. Stores are often opened a second time on the same path, to check the
 * file and not the memory of the first object.
 */
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Foundation/Tests/ScopedEnvironment.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "Platform/Foundation/Tests/ThreadStates.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::foundation {
namespace {

// The mask drops the file type but keeps the set-id and sticky bits, so one of those being set
// would also fail a comparison with the owner-only modes.
std::filesystem::perms permissionsOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

constexpr auto kOwnerOnlyFolder = std::filesystem::perms::owner_all;
constexpr auto kOwnerOnlyFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

using testing::ScopedEnvironment;

class StorageTest : public ::testing::Test {
protected:
    // The root is process-wide state: left set, it would point later tests into a folder that
    // belonged to this one. The "data" folder is not made here, which lets tests see it being
    // created.
    void SetUp() override { ApplicationData::setRoot(folder_.path() / "data"); }
    void TearDown() override { ApplicationData::setRoot({}); }

    // Its "prefs" folder does not exist yet; opening a UserDefaults on this path makes it.
    std::filesystem::path storeFile() const { return folder_.path() / "prefs" / "defaults.json"; }

    testing::TemporaryFolder folder_;
};

TEST_F(StorageTest, RootIsCreatedPrivately) {
    auto root = ApplicationData::root();
    EXPECT_EQ(root, folder_.path() / "data");
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_EQ(permissionsOf(root), kOwnerOnlyFolder);
}

// Under a umask that lets others read new folders, every folder made on the way is its owner's alone,
// while a folder that exists keeps its mode.
TEST_F(StorageTest, PrivateFoldersAreMadeOwnerOnlyAllTheWayDown) {
    // With mask 022 a plain mkdir of mode 0777 gives 0755, readable by others, so the owner-only
    // modes below cannot come from the mask. The mask belongs to the whole process and is put back
    // before the modes are compared.
    const mode_t previousMask = ::umask(022);
    const auto kept = folder_.path() / "kept";
    std::filesystem::create_directory(kept);
    std::filesystem::permissions(kept, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
    ApplicationData::createPrivateFolder(kept / "a" / "b" / "c");
    // Asking again for a chain that exists must succeed and change no mode.
    ApplicationData::createPrivateFolder(kept / "a" / "b" / "c");
    const auto keptMode = permissionsOf(kept);
    const auto madeModes = std::vector{permissionsOf(kept / "a"), permissionsOf(kept / "a" / "b"),
                                       permissionsOf(kept / "a" / "b" / "c")};
    // A plain file stands in the way, first as the folder asked for and then as a parent of it;
    // both must throw.
    std::ofstream(folder_.path() / "file") << "x";
    EXPECT_THROW(ApplicationData::createPrivateFolder(folder_.path() / "file"), std::filesystem::filesystem_error);
    EXPECT_THROW(ApplicationData::createPrivateFolder(folder_.path() / "file" / "below"),
                 std::filesystem::filesystem_error);
    ::umask(previousMask);
    EXPECT_EQ(keptMode, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                            std::filesystem::perms::group_exec);
    EXPECT_EQ(madeModes, std::vector(3, kOwnerOnlyFolder));
}

using MadeAndFlushed = std::vector<std::pair<std::string, std::filesystem::path>>;

// Reduces the recorded calls to pairs that EXPECT_EQ can compare as one ordered list.
MadeAndFlushed callsOf(const testing::RecordingFileCalls& calls) {
    MadeAndFlushed seen;
    for (const auto& call : calls.calls()) seen.emplace_back(call.name, call.path);
    return seen;
}

// A folder's name is durable only once its parent is flushed: each folder made, the missing ones on the way
// included, has its parent flushed after its mkdir, before the call returns (and the folder found on the
// way, once: see below). A folder this process made costs no flush when it is asked for again; a trailing
// separator names the same folder.
TEST_F(StorageTest, EachFolderMadeIsFlushedIntoItsParentAfterItsMkdir) {
    const auto kept = folder_.path() / "kept";
    // Made directly and not through createPrivateFolder, so it counts as a folder found on the
    // way.
    std::filesystem::create_directory(kept);
    testing::RecordingFileCalls calls;
    // Declared after the recorder, so the scope ends before the recorder is destroyed.
    ScopedFileCalls scope(calls);
    ApplicationData::createPrivateFolder(kept / "a" / "b" / "c" / "");
    ApplicationData::createPrivateFolder(kept / "a" / "b");
    ApplicationData::createPrivateFolder(kept / "a" / "b" / "c");
    // Three folders made give four flushes: the one of the temporary folder is for "kept", whose
    // own name lives there. The second and third calls add no entry.
    EXPECT_EQ(callsOf(calls), (MadeAndFlushed{{"make folder", kept / "a"},
                                              {"flush folder", folder_.path()},
                                              {"flush folder", kept},
                                              {"make folder", kept / "a" / "b"},
                                              {"flush folder", kept / "a"},
                                              {"make folder", kept / "a" / "b" / "c"},
                                              {"flush folder", kept / "a" / "b"}}));
}

// A folder found made, as a process that died between its mkdir and its parent's flush leaves it, is flushed
// into its parent by the first call that finds it (the folder asked for, or the nearest one on the way), and
// by no later call.
TEST_F(StorageTest, AFolderFoundMadeIsFlushedIntoItsParentOnce) {
    const auto found = folder_.path() / "found";
    const auto foundOnTheWay = folder_.path() / "on-the-way";
    std::filesystem::create_directory(found);
    std::filesystem::create_directory(foundOnTheWay);
    testing::RecordingFileCalls calls;
    ScopedFileCalls scope(calls);
    ApplicationData::createPrivateFolder(found);
    ApplicationData::createPrivateFolder(foundOnTheWay / "new");
    ApplicationData::createPrivateFolder(found);
    ApplicationData::createPrivateFolder(foundOnTheWay / "new");
    ApplicationData::createPrivateFolder(foundOnTheWay / "other");
    // The first entry comes from "found", the next three from "new" and the folder on its way. The
    // two repeated calls add nothing. "other" is a new name in the same parent, so that parent is
    // flushed again, but the parent's own name is not.
    EXPECT_EQ(callsOf(calls), (MadeAndFlushed{{"flush folder", folder_.path()},
                                              {"make folder", foundOnTheWay / "new"},
                                              {"flush folder", folder_.path()},
                                              {"flush folder", foundOnTheWay},
                                              {"make folder", foundOnTheWay / "other"},
                                              {"flush folder", foundOnTheWay}}));
}

TEST_F(StorageTest, TheRootTheUserFoldersAndTheDefaultsFolderAreDurableOnceMade) {
    testing::RecordingFileCalls calls;
    ScopedFileCalls scope(calls);
    // One call makes three levels: the root, "users" in it and the user's folder. The store's
    // constructor then makes "prefs".
    const auto user = ApplicationData::userFolder("org/user");
    UserDefaults defaults(storeFile());
    EXPECT_EQ(calls.foldersMade(),
              (std::vector<std::filesystem::path>{folder_.path() / "data", folder_.path() / "data" / "users", user,
                                                  storeFile().parent_path()}));
    EXPECT_EQ(calls.foldersNotFlushedIntoTheirParents(), std::vector<std::filesystem::path>{});
}

// Fails the way the system call does, with -1 and errno set. The other calls keep the base class's
// behaviour, so the error seen by the test comes from the flush and not from the mkdir.
class FailingFolderFlushes : public FileCalls {
public:
    int flushFolder(const std::filesystem::path&) override {
        errno = EIO;
        return -1;
    }
};

TEST_F(StorageTest, AFolderWhoseParentCannotBeFlushedIsReportedAsNotMade) {
    FailingFolderFlushes calls;
    ScopedFileCalls scope(calls);
    EXPECT_THROW(ApplicationData::createPrivateFolder(folder_.path() / "new"), std::filesystem::filesystem_error);
}

// A thread that finds a folder another thread has just made, and saves in it, must not be told the folder is
// there before its name is durable.
TEST_F(StorageTest, ACallThatFindsAFolderBeingMadeReturnsOnlyOnceItIsDurable) {
    // Holds the maker inside the flush of the parent, after its mkdir, until the gate is opened.
    testing::GatedFileCalls gate(testing::GatedFileCalls::Gated::folderFlushes);
    ScopedFileCalls scope(gate);
    const auto folder = folder_.path() / "shared";
    std::thread maker([&] { ApplicationData::createPrivateFolder(folder); });
    // FAIL returns from the test, and destroying a thread that is still joinable would terminate
    // the process, so the maker is joined first.
    if (!gate.waitUntilEntered()) {
        maker.join();
        FAIL() << "the parent was never flushed";
    }
    std::atomic<bool> returned{false};
    std::atomic<pid_t> finderThread{0};
    std::thread finder([&] {
        // Published before the call that may block, so the main thread can look up this thread's
        // state. Zero means that the finder has not started.
        finderThread = ::gettid();
        ApplicationData::createPrivateFolder(folder);
        returned = true;
    });
    // Until the finder waits for the maker, or (wrongly) returns without waiting.
    EXPECT_TRUE(testing::eventually([&] { return returned || (finderThread != 0 && testing::waitsInAFutex(finderThread)); }))
        << "the finder neither returned nor waited";
    // An EXPECT and not an ASSERT: the test must go on to open the gate and join both threads even
    // when this fails.
    EXPECT_FALSE(returned) << "the folder was reported made before its parent was flushed";
    // Must come before the joins, since the maker cannot finish while the gate is closed.
    gate.open();
    maker.join();
    finder.join();
    EXPECT_TRUE(returned);
}

TEST_F(StorageTest, DefaultRootFollowsTheEnvironment) {
    // Clears the root set by the fixture; while one is set, the environment does not decide.
    ApplicationData::setRoot({});
    ScopedEnvironment home("HOME", (folder_.path() / "home").string());
    {
        // An explicit root is used as it stands, with no subfolder added, unlike the XDG folder
        // below.
        ScopedEnvironment root("TESSALINE_DATA_ROOT", (folder_.path() / "explicit").string());
        EXPECT_EQ(ApplicationData::root(), folder_.path() / "explicit");
    }
    // Unset for the rest of the test, so that a value inherited from the surrounding environment
    // cannot decide the result.
    ScopedEnvironment noRoot("TESSALINE_DATA_ROOT", std::nullopt);
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", (folder_.path() / "xdg").string());
        EXPECT_EQ(ApplicationData::root(), folder_.path() / "xdg" / "tessaline-runtime");
    }
    // A relative path is passed over, and the root falls back to .local/share under HOME.
    ScopedEnvironment relativeXdg("XDG_DATA_HOME", "relative/xdg");
    EXPECT_EQ(ApplicationData::root(), folder_.path() / "home" / ".local" / "share" / "tessaline-runtime");
}

TEST_F(StorageTest, UserFoldersStayInsideTheUsersFolder) {
    const std::string longKey(1000, 'k');
    // The keys are chosen to collide or escape if encoded carelessly: "/" written as "%2F" would
    // meet the key "%2F" unless "%" is encoded too. The explicit length 8 keeps the bytes after
    // the NUL. The two long keys differ in their last character alone, so cutting them to a file
    // name's length would not keep them apart.
    const std::string keys[] = {
        "005xx000001X8Uz",           "alice@example.com", ".",       "..",    "../escape",   "a/b", "%2F", "a\\b", "/",
        std::string("nul\0byte", 8), "caf\xC3\xA9",       ".hidden", longKey, longKey + "2",
    };
    auto users = ApplicationData::root() / "users";
    std::set<std::filesystem::path> folders;
    for (const auto& key : keys) {
        auto folder = ApplicationData::userFolder(key);
        EXPECT_EQ(folder.parent_path(), users) << key;
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << key;
        EXPECT_EQ(permissionsOf(folder), kOwnerOnlyFolder) << key;
        EXPECT_LE(folder.filename().string().size(), 255u);
        // The parent check above would accept "users/..", because parent_path works on the text of
        // the path. Refusing a leading dot is what rules out "." and "..".
        EXPECT_NE(folder.filename().string()[0], '.') << key;
        folders.insert(folder);
    }
    // The set drops duplicates, so equal sizes mean that no two keys share a folder.
    EXPECT_EQ(folders.size(), std::size(keys));
    // "@" is byte 0x40, hence "%40".
    EXPECT_EQ(ApplicationData::userFolder("alice@example.com"), users / "alice%40example.com");
    EXPECT_EQ(permissionsOf(users), kOwnerOnlyFolder);
    EXPECT_THROW(ApplicationData::userFolder(""), std::invalid_argument);
}

TEST_F(StorageTest, UserDefaultsReadValuesWithDefaults) {
    UserDefaults defaults(storeFile());
    defaults.set("flag", true);
    defaults.set("name", "Ada");
    defaults.set("count", 42);
    defaults.set("ratio", 2.75);
    defaults.set("yes", "YES");
    defaults.set("object", JSON{{"a", 1}});

    // A nonzero number and the text "YES" read as true, and "Ada" as false. An object has no
    // boolean reading, so the caller's default comes back.
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_TRUE(defaults.boolForKey("count"));
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_FALSE(defaults.boolForKey("name"));
    EXPECT_TRUE(defaults.boolForKey("missing", true));
    EXPECT_TRUE(defaults.boolForKey("object", true));
    EXPECT_EQ(defaults.string("name"), "Ada");
    // A number is not turned into text: the default is returned although the key exists.
    EXPECT_EQ(defaults.string("count", "none"), "none");
    EXPECT_EQ(defaults.integer("count"), 42);
    // The fraction is dropped, 2.75 to 2, not rounded to 3.
    EXPECT_EQ(defaults.integer("ratio"), 2);
    EXPECT_EQ(defaults.integer("flag"), 1);
    EXPECT_EQ(defaults.integer("name", -1), -1);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("ratio"), 2.75);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("count"), 42.0);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("missing", 1.5), 1.5);
    EXPECT_EQ(defaults.object("object"), (JSON{{"a", 1}}));

    defaults.remove("name");
    // Storing null leaves the key absent, the same as removing it.
    defaults.set("count", nullptr);
    defaults.remove("never-set");
    EXPECT_EQ(defaults.object("name"), std::nullopt);
    EXPECT_EQ(defaults.object("count"), std::nullopt);
}

TEST_F(StorageTest, UserDefaultsPersistAtomicallyInAPrivateFile) {
    {
        UserDefaults defaults(storeFile());
        defaults.set("token-free", "value");
        defaults.set("number", 7);
        // The removal has to reach the file as well, or the reopened store would still find 7.
        defaults.remove("number");
    }
    EXPECT_EQ(permissionsOf(storeFile()), kOwnerOnlyFile);
    UserDefaults reloaded(storeFile());
    EXPECT_EQ(reloaded.string("token-free"), "value");
    EXPECT_EQ(reloaded.object("number"), std::nullopt);
    auto entries = std::distance(std::filesystem::directory_iterator(storeFile().parent_path()), {});
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(StorageTest, UserDefaultsAreWrittenDurablyAndAWriteCutShortLeavesNothingAtTheNextOpen) {
    {
        UserDefaults defaults(storeFile());
        // Installed after the store is opened, so the list holds the calls of the one set and not
        // those of opening.
        testing::RecordingFileCalls calls;
        ScopedFileCalls scope(calls);
        defaults.set("kept", 1);
        // The order carries the guarantee: contents are flushed before the rename, so the final
        // name does not come to stand for unwritten data, and the folder is flushed after it, so
        // the new name itself lasts.
        EXPECT_EQ(calls.callsFor(storeFile()),
                  (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));
        testing::CutShortFileCalls cut("defaults.json");
        // Takes over from the recorder until the block ends. The interrupted set leaves its
        // temporary file behind, as a process that died there would.
        ScopedFileCalls cutScope(cut);
        EXPECT_THROW(defaults.set("lost", 2), testing::WriteCutShort);
    }
    // Resembles a temporary file's name but was not made by the store, so the clean-up at the next
    // open must leave it.
    std::ofstream(storeFile().parent_path() / "defaults.json.XXXXXX") << "not ours";
    // The store's file, the leftover temporary and the foreign file.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(storeFile().parent_path()), {}), 3);
    UserDefaults reopened(storeFile());
    EXPECT_EQ(reopened.integer("kept"), 1);
    EXPECT_EQ(reopened.object("lost"), std::nullopt);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(storeFile().parent_path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"defaults.json", "defaults.json.XXXXXX"}));
}

TEST_F(StorageTest, UserDefaultsKeepTheirStateWhenTheFileCannotBeWritten) {
    UserDefaults defaults(storeFile());
    defaults.set("kept", 1);
    // The path is then taken by a folder with something in it, so the new file cannot be moved
    // into place.
    std::filesystem::remove(storeFile());
    std::filesystem::create_directories(storeFile() / "blocker");  // rename over a full folder fails

    EXPECT_THROW(defaults.set("lost", 2), std::filesystem::filesystem_error);
    // The failed set must not show in memory either, or the store would report a value that a
    // reopened one lacks.
    EXPECT_EQ(defaults.object("lost"), std::nullopt);
    EXPECT_EQ(defaults.integer("kept"), 1);
    auto entries = std::distance(std::filesystem::directory_iterator(storeFile().parent_path()), {});
    EXPECT_EQ(entries, 1) << "the temporary file is removed";
}

TEST_F(StorageTest, UserDefaultsSetACorruptFileAsideAndStartEmpty) {
    std::filesystem::create_directories(storeFile().parent_path());
    // JSON cut off in the middle, which cannot be parsed.
    std::ofstream(storeFile()) << "{\"half\": ";
    UserDefaults defaults(storeFile());
    EXPECT_EQ(defaults.object("half"), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(storeFile().string() + ".corrupt"));
    // The store must stay usable after the bad file is moved away; a second object on the same
    // path confirms that the new value was written.
    defaults.set("fresh", true);
    EXPECT_TRUE(UserDefaults(storeFile()).boolForKey("fresh"));
}

TEST_F(StorageTest, ConcurrentWritersLoseNoKey) {
    UserDefaults defaults(storeFile());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) defaults.set("k" + std::to_string(t) + "-" + std::to_string(i), i);
        });
    }
    for (auto& thread : threads) thread.join();
    // Read back from the file: a writer that saved an outdated set of keys over a newer one would
    // show here as missing ones.
    UserDefaults reloaded(storeFile());
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            // The default -1 is stored under no key, so a lost key cannot pass for a found one,
            // not even where the expected value is 0.
            EXPECT_EQ(reloaded.integer("k" + std::to_string(t) + "-" + std::to_string(i), -1), i);
        }
    }
}

TEST_F(StorageTest, StandardDefaultsLiveUnderTheCurrentRoot) {
    // Repeated calls give the same object while the root stays the same. After the root changes,
    // the next call gives a store under the new root, so a pointer kept from before still names
    // the old file.
    auto first = UserDefaults::standard();
    EXPECT_EQ(first->filePath(), folder_.path() / "data" / "UserDefaults.json");
    EXPECT_EQ(UserDefaults::standard(), first);
    ApplicationData::setRoot(folder_.path() / "other");
    EXPECT_EQ(UserDefaults::standard()->filePath(), folder_.path() / "other" / "UserDefaults.json");
}

}  // namespace
}  // namespace platform::foundation
