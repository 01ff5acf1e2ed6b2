// The private files' failures: each is reported as what it is, with the system's reason, never as the key
// store's (a cache entry's failed write is no key store failure).
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SecurityError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::security {
namespace {

namespace fs = std::filesystem;
using Code = SecurityError::Code;

// The helpers are public because the cases' lambdas reach them through a PrivateFileTest
// reference, which access to protected members from the derived test would not allow.
class PrivateFileTest : public ::testing::Test {
public:
    fs::path path(const std::string& name) const { return folder_.path() / name; }
    void writeRaw(const fs::path& file, const std::string& text) const {
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    foundation::testing::TemporaryFolder folder_;
};

// The code and the cause of what `operation` throws; nothing when it throws no SecurityError.
std::optional<std::pair<Code, int>> thrown(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const SecurityError& error) {
        // Keeps the number of the cause without its category, which lets the cases name plain
        // errno values.
        return std::pair{error.code(), error.cause().value()};
    }
    return std::nullopt;
}

// Each case prepares the disk, runs one operation and names the code and errno expected from it.
// Failures that real files can produce are arranged on disk; the others come from replaced file
// calls.
TEST_F(PrivateFileTest, EachFailureHasItsOwnReason) {
    const std::string_view pieces[] = {"contents"};
    const struct Case {
        std::string name;
        std::function<void(PrivateFileTest&)> arrange;
        std::function<void(PrivateFileTest&)> operation;
        std::optional<std::string> failingCall;  // a FileCalls call that fails: with EIO, a write with ENOSPC
        Code code;
        int cause;
    } cases[] = {
        {"a folder where the file is read", [](auto& test) { fs::create_directory(test.path("entry")); },
         [](auto& test) { readPrivateFile(test.path("entry")); }, std::nullopt, Code::fileUnreadable, EISDIR},
        {"a file where its folder is made", [](auto& test) { test.writeRaw(test.path("plain"), "x"); },
         [](auto& test) { writePrivateFileAtomically(test.path("plain") / "entry", "v"); }, std::nullopt,
         Code::folderNotMade, EEXIST},
        {"a flush that fails", [](auto&) {}, [](auto& test) { writePrivateFileAtomically(test.path("entry"), "v"); },
         "flush", Code::fileNotWritten, EIO},
        {"a rename that fails", [](auto&) {}, [](auto& test) { writePrivateFileAtomically(test.path("entry"), "v"); },
         "rename", Code::fileNotWritten, EIO},
        {"contents written as made on a full disk", [](auto&) {},
         [](auto& test) {
             // This form hands the contents to a callback as they are made, so the error arises
             // inside the caller's function and must still come out as a failed write.
             writePrivateFileAtomically(test.path("entry"), [](const auto& write) { write("v"); });
         },
         "write", Code::fileNotWritten, ENOSPC},
        {"a prepared file whose folder cannot be made", [](auto& test) { test.writeRaw(test.path("plain"), "x"); },
         [&pieces](auto& test) { preparePrivateFile(test.path("plain") / "entry", pieces); }, std::nullopt,
         Code::folderNotMade, EEXIST},
        {"a batch whose flush fails", [](auto&) {},
         [&pieces](auto& test) {
             // Preparing and committing are separate steps, and the case accepts the failure from
             // either, since both run inside the one operation.
             std::vector<PreparedReplacement> files;
             files.push_back(preparePrivateFile(test.path("entry"), pieces));
             commitPrivateFiles(std::move(files));
         },
         "flush", Code::fileNotWritten, EIO},
        {"a folder where the lock file is", [](auto& test) { fs::create_directory(test.path("entry.lock")); },
         [](auto& test) { PrivateFileLock lock(test.path("entry.lock")); }, std::nullopt, Code::fileNotLocked, EISDIR},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The cases share one folder and reuse these names, as a folder in one and a file in
        // another, so leftovers would change the next case. remove_all accepts a path that does
        // not exist.
        fs::remove_all(path("entry"));
        fs::remove_all(path("entry.lock"));
        fs::remove_all(path("plain"));
        // Arranging comes before the failing calls are installed, so they affect the operation
        // alone.
        testCase.arrange(*this);
        std::unique_ptr<foundation::FileCalls> failing;
        // An empty optional compares unequal to "write" and is false in the next test, so a case
        // without a failing call leaves `failing` null and uses the real file calls.
        if (testCase.failingCall == "write") {
            failing = std::make_unique<foundation::testing::FullDiskFileCalls>(0);
        } else if (testCase.failingCall) {
            failing = std::make_unique<foundation::testing::FailingFileCalls>(*testCase.failingCall);
        }
        // Declared after `failing` so that it is destroyed first: the replacement is taken out
        // before the object behind it goes. It is optional because some cases install none.
        std::optional<foundation::ScopedFileCalls> scope;
        if (failing) scope.emplace(*failing);
        EXPECT_EQ(thrown([&] { testCase.operation(*this); }), std::pair(testCase.code, testCase.cause));
    }
}

TEST_F(PrivateFileTest, TheSystemsReasonFollowsTheDescription) {
    // The words in brackets are the message of the error code's category, here the system's text
    // for ENOSPC.
    EXPECT_EQ(SecurityError(Code::fileNotWritten, std::error_code(ENOSPC, std::generic_category())).description(),
              "A private file could not be written to disk (No space left on device).");
    // Without a cause the brackets go too, and the sentence ends as usual.
    EXPECT_EQ(SecurityError(Code::fileNotWritten).description(), "A private file could not be written to disk.");
}

}  // namespace
}  // namespace platform::security
