/*
 * Exercises the key store against real files in a temporary folder made anew for each test. The
 * fixture gives raw access to that folder, so a test can damage or inspect what lies on disk
 * beside the store, and thrownCode turns a SecurityError into a value to compare. Several tests
 * open more than one store over the same path, because what one instance writes has to reach the
 * others through the file. The umask and the application data root belong to the whole process, so
 * the tests that change them set them again before they end.
 */
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SecurityError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::security {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class KeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's in place, so it needs a mutable string,
        // and `pattern` holds the real path afterwards. When it fails, the ASSERT leaves folder_
        // empty and the test body does not run.
        std::string pattern = (fs::path(::testing::TempDir()) / "KeyStoreTest.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Neither "nested" nor "keys" exists at the start, so the first write has to make both
    // folders.
    fs::path file() const { return folder_ / "nested" / "keys" / "KeyStore.json"; }

    static std::string contentsOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Puts bytes on disk without the store, replacing what was there. The stream is a temporary
    // that closes at the end of its statement, so the contents are complete when this returns.
    static void writeRaw(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Keeps the nine permission bits and drops the file type that st_mode also carries, so the
    // result compares directly with values such as 0600.
    static mode_t modeOf(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 0777;
    }

    fs::path folder_;
};

// Gives nullopt when the operation returns normally, so comparing with a code also fails if
// nothing was thrown. An exception of another type passes through and fails the test.
template <class Operation>
std::optional<SecurityError::Code> thrownCode(Operation operation) {
    try {
        operation();
    } catch (const SecurityError& error) {
        return error.code();
    }
    return std::nullopt;
}

TEST_F(KeyStoreTest, AddsReadsUpdatesAndDeletesItems) {
    KeyStore store(file());
    EXPECT_EQ(store.item("svc", "acct"), std::nullopt);
    EXPECT_FALSE(store.removeItem("svc", "acct"));

    store.setItem("first", "svc", "acct");
    EXPECT_EQ(store.item("svc", "acct"), "first");
    store.setItem("second", "svc", "acct");
    EXPECT_EQ(store.item("svc", "acct"), "second");

    EXPECT_TRUE(store.removeItem("svc", "acct"));
    EXPECT_EQ(store.item("svc", "acct"), std::nullopt);
}

TEST_F(KeyStoreTest, KeepsAnyBytes) {
    std::string everyByte;
    for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<char>(i));
    // The `s` suffix keeps the null byte: as a plain literal, "\0" would turn into an empty string
    // and repeat the first case. The last value is long and is not valid UTF-8.
    const std::string values[] = {"", "\0"s, everyByte, std::string(100'000, '\xff')};
    KeyStore store(file());
    for (std::size_t i = 0; i < std::size(values); ++i) store.setItem(values[i], "svc", std::to_string(i));
    // A second instance reads the values back, so they must have come through the file and not
    // from the first one's memory.
    KeyStore reopened(file());
    for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(reopened.item("svc", std::to_string(i)), values[i]);
}

TEST_F(KeyStoreTest, ServicesAndAccountsAreSeparate) {
    // Labels that a store joining service and account into one key would mix up.
    const std::pair<std::string, std::string> labels[] = {
        {"a", "b"}, {"b", "a"}, {"a:b", "c"}, {"a", "b:c"}, {"a", ""}, {"", "a"}, {"ä", "b"},
    };
    KeyStore store(file());
    // The value spells out its own pair, so a mix-up shows which item was returned instead.
    for (const auto& [service, account] : labels) store.setItem(service + "|" + account, service, account);
    for (const auto& [service, account] : labels) EXPECT_EQ(store.item(service, account), service + "|" + account);

    // Three of the seven labels have exactly the service "a": the accounts "b", "b:c" and the
    // empty one. "a:b" only begins with it and must stay.
    EXPECT_EQ(store.removeAllItems("a"), 3u);
    EXPECT_EQ(store.item("a", "b"), std::nullopt);
    EXPECT_EQ(store.item("a", "b:c"), std::nullopt);
    EXPECT_EQ(store.item("b", "a"), "b|a");
    EXPECT_EQ(store.item("a:b", "c"), "a:b|c");
    EXPECT_EQ(store.item("", "a"), "|a");
    EXPECT_EQ(store.removeAllItems("a"), 0u);
}

TEST_F(KeyStoreTest, SurvivesReopeningAndSeesOtherInstancesWrites) {
    {
        KeyStore writer(file());
        writer.setItem("key-bytes", "com.example.store", "key");
        writer.setItem("salt-bytes", "com.example.store", "salt");
    }
    KeyStore first(file());
    // Both instances exist before the removal. `first` has already read the key once by then, so
    // an answer from a copy it kept would fail the check after it.
    KeyStore second(file());
    EXPECT_EQ(first.item("com.example.store", "key"), "key-bytes");
    EXPECT_TRUE(second.removeItem("com.example.store", "key"));
    EXPECT_EQ(first.item("com.example.store", "key"), std::nullopt);
    EXPECT_EQ(first.item("com.example.store", "salt"), "salt-bytes");
}

TEST_F(KeyStoreTest, FileIsOwnerOnlyWhateverTheUmask) {
    // A umask of 0 takes no bits away, so the modes checked below are those the store asks for
    // itself.
    const mode_t previous = ::umask(0);
    KeyStore store(file());
    store.setItem("secret", "svc", "acct");
    // The second write meets an existing file, so the mode is checked after a change and not just
    // after the file's creation.
    store.setItem("secret 2", "svc", "acct");
    ::umask(previous);

    EXPECT_EQ(modeOf(file()), 0600u);
    // += extends the file name to "KeyStore.json.lock", where / would have added a path component.
    EXPECT_EQ(modeOf(fs::path(file()) += ".lock"), 0600u);
    EXPECT_EQ(modeOf(file().parent_path()), 0700u);
    EXPECT_EQ(modeOf(file().parent_path().parent_path()), 0700u);
    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KeyStore.json", "KeyStore.json.lock"}));
}

TEST_F(KeyStoreTest, NarrowsAFileThatOthersCouldRead) {
    KeyStore store(file());
    store.setItem("secret", "svc", "acct");
    fs::permissions(file(), fs::perms(0644));
    // Reading alone must bring the mode back to 0600, as nothing is written between the two
    // checks.
    EXPECT_EQ(store.item("svc", "acct"), "secret");
    EXPECT_EQ(modeOf(file()), 0600u);
}

// An empty file too: a key store is made with its first item, so an empty one lost its keys, and new keys
// written over it would leave what the old ones sealed unreadable for good.
TEST_F(KeyStoreTest, CorruptFileIsReportedAndLeftUntouched) {
    // The last text begins with a well-formed item for "s" and "a", whose data decodes to "ABC".
    // Reading it must still fail, since one bad entry condemns the whole file.
    const std::string damaged[] = {
        "",
        std::string(4096, '\0'),
        "{not json",
        "[]",
        R"({"version": 2, "items": []})",
        R"({"version": 1, "items": [{"service": "s", "account": "a"}]})",
        R"({"version": 1, "items": [{"service": "s", "account": "a", "data": "not base64!"}]})",
        R"({"version": 1, "items": [{"service": "s", "account": "a", "data": "QUJD"}, 7]})",
    };
    for (const auto& text : damaged) {
        writeRaw(file(), text);
        KeyStore store(file());
        EXPECT_EQ(thrownCode([&] { store.item("s", "a"); }), SecurityError::Code::keyStoreCorrupt) << text;
        EXPECT_EQ(thrownCode([&] { store.setItem("x", "s", "b"); }), SecurityError::Code::keyStoreCorrupt) << text;
        EXPECT_EQ(thrownCode([&] { store.removeAllItems("s"); }), SecurityError::Code::keyStoreCorrupt) << text;
        // Compared after a read, a write and a removal have all been refused, so none of them may
        // have rewritten the file.
        EXPECT_EQ(contentsOf(file()), text);
    }
}

// A missing file is a key store without items, and reading it writes nothing: whether a key may be made in
// its place is for the asker to say (KeyCreation.h), so a start refused for its keys leaves the data root as
// it found it.
TEST_F(KeyStoreTest, AMissingFileHasNoItemsAndReadingItWritesNothing) {
    KeyStore store(file());
    EXPECT_EQ(store.item("svc", "acct"), std::nullopt);
    EXPECT_TRUE(store.items("svc").empty());
    // Even the folders above the file and its lock file must not appear.
    EXPECT_TRUE(fs::is_empty(folder_)) << "a read leaves nothing";
}

TEST_F(KeyStoreTest, AChangeCutShortLeavesNoTemporaryOnceTheStoreIsUsedAgain) {
    KeyStore(file()).setItem("kept", "svc", "a");
    {
        // The inner block limits the failing file calls to this one change. `scope` is declared
        // after `cut` and so goes first, while the object it refers to still lives.
        foundation::testing::CutShortFileCalls cut("KeyStore.json");
        foundation::ScopedFileCalls scope(cut);
        KeyStore store(file());
        EXPECT_THROW(store.setItem("lost", "svc", "b"), foundation::testing::WriteCutShort);
    }
    // This name begins like the store's own files, so a clean-up that went by the prefix alone
    // would delete it.
    writeRaw(file().parent_path() / "KeyStore.json.backup", "a user's copy");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) names.push_back(entry.path().filename());
    // Four are the store, its lock file, the copy and the temporary. A count is enough here, as
    // the temporary's name is not known to the test.
    ASSERT_EQ(names.size(), 4u) << "the cut change left its temporary";

    KeyStore reopened(file());
    EXPECT_EQ(reopened.item("svc", "a"), "kept");
    EXPECT_EQ(reopened.item("svc", "b"), std::nullopt);
    names.clear();
    for (const auto& entry : fs::directory_iterator(file().parent_path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KeyStore.json", "KeyStore.json.backup", "KeyStore.json.lock"}));
}

TEST_F(KeyStoreTest, UnreachableFileIsReported) {
    // A plain file stands where a folder is needed, so the path cannot be opened or made.
    writeRaw(folder_ / "plain-file", "x");
    KeyStore store(folder_ / "plain-file" / "KeyStore.json");
    EXPECT_EQ(thrownCode([&] { store.setItem("x", "s", "a"); }), SecurityError::Code::keyStoreUnavailable);
    EXPECT_EQ(thrownCode([&] { store.item("s", "a"); }), SecurityError::Code::keyStoreUnavailable);
    // thrownCode keeps just the code, so the call is repeated to look at the cause. The check
    // before has already shown that it throws.
    try {
        store.item("s", "a");
    } catch (const SecurityError& error) {
        EXPECT_EQ(error.cause(), std::errc::not_a_directory) << "the system's reason comes with it";
    }
}

TEST_F(KeyStoreTest, RefusesLabelsThatAreNotText) {
    KeyStore store(file());
    // The bytes FF FE are not valid UTF-8. The refusal has to come before the file is made.
    EXPECT_EQ(thrownCode([&] { store.setItem("x", "\xff\xfe", "a"); }), SecurityError::Code::invalidItemLabel);
    EXPECT_FALSE(fs::exists(file()));
}

// Two instances over one file, written from several threads at once: the lock keeps every item.
TEST_F(KeyStoreTest, ConcurrentWritersLoseNoItems) {
    KeyStore first(file());
    KeyStore second(file());
    constexpr int kThreads = 4;
    constexpr int kItemsPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Threads 0 and 2 share one instance, 1 and 3 the other, so writers meet both within
            // an instance and across two of them.
            KeyStore& store = t % 2 == 0 ? first : second;
            for (int i = 0; i < kItemsPerThread; ++i) {
                // With fewer than 1000 items per thread no two values are equal: thread 2 stores
                // "2007" under "2/7".
                store.setItem(std::to_string(t * 1000 + i), "svc", std::to_string(t) + "/" + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    KeyStore reader(file());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kItemsPerThread; ++i) {
            EXPECT_EQ(reader.item("svc", std::to_string(t) + "/" + std::to_string(i)), std::to_string(t * 1000 + i));
        }
    }
}

TEST_F(KeyStoreTest, PrivateFileWrittenInPiecesHoldsThePiecesJoined) {
    // The cases hold views into this string, so it has to outlive them.
    const std::string large(300000, 'x');
    const std::vector<std::vector<std::string_view>> cases{
        {}, {"one"}, {"FCPC1:", large}, {"", "a", "", "bc", ""}};
    for (const auto& pieces : cases) {
        // The target already exists with other contents, of which nothing may remain. With no
        // pieces at all the result is an empty file.
        writeRaw(file(), "old contents");
        writePrivateFileAtomically(file(), pieces);
        std::string joined;
        for (const auto piece : pieces) joined += piece;
        EXPECT_EQ(contentsOf(file()), joined) << pieces.size() << " pieces";
        EXPECT_EQ(modeOf(file()), 0600U);
    }
}

TEST_F(KeyStoreTest, StandardStoreLivesUnderTheApplicationDataRoot) {
    using foundation::ApplicationData;
    ApplicationData::setRoot(folder_ / "first-root");
    KeyStore& first = KeyStore::standard();
    EXPECT_EQ(&KeyStore::standard(), &first);
    EXPECT_EQ(first.path(), folder_ / "first-root" / "Security" / "KeyStore.json");
    first.setItem("secret", "svc", "acct");
    EXPECT_EQ(modeOf(first.path()), 0600u);
    EXPECT_EQ(modeOf(first.path().parent_path()), 0700u);

    // A new root gives a new standard store, while the reference to the first must stay valid and
    // keep reading its own file.
    ApplicationData::setRoot(folder_ / "second-root");
    KeyStore& second = KeyStore::standard();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(second.item("svc", "acct"), std::nullopt);
    EXPECT_EQ(first.item("svc", "acct"), "secret");
    // Later tests in this process must not inherit a root inside the folder that TearDown removes.
    ApplicationData::setRoot({});
}

}  // namespace
}  // namespace platform::security
