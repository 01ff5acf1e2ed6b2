#include "Outside/QuorvaneSDK/QVLogger.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVSDKRedaction.h"
#include "Platform/Foundation/ApplicationData.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace outside::quorvanesdk {
namespace {

TEST(QVSDKRedactionTest, ReplacesOnlyMixedRunsOfFifteenOrEighteen) {
    const std::pair<const char*, const char*> cases[] = {
        {"/records/001xx000003DGb2AAG/view", "/records/recordID/view"},  // 18
        {"id 001xx000003DGb2 done", "id recordID done"},                 // 15
        {"001xx000003DGb2A", "001xx000003DGb2A"},                        // 16
        {"abcdefghijklmnop", "abcdefghijklmnop"},                        // letters only
        {"123456789012345", "123456789012345"},                          // digits only
        {"a=001xx000003DGb2&b=001xx000003DGb2AAG", "a=recordID&b=recordID"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(QVSDKRedaction::redact(input), expected) << input;
}

// The head of a redacted text is always the redacted text's own beginning, however far it reaches: it ends
// only after a whole run, so a record id across the point asked for is redacted whole.
TEST(QVSDKRedactionTest, AHeadIsTheBeginningOfTheTextRedactedWhole) {
    const std::string text =
        "ids 001xx000003DGb2AAG,001xx000003DGb2 and 0123456789abcdefghijklmnop-001xx000003DGb2AAG.";
    const auto redacted = QVSDKRedaction::redact(text);
    EXPECT_EQ(QVSDKRedaction::redactedSize(text), redacted.size());
    for (std::size_t minBytes = 0; minBytes <= text.size() + 1; ++minBytes) {
        const auto head = QVSDKRedaction::redactedHead(text, minBytes);
        EXPECT_TRUE(redacted.starts_with(head)) << minBytes << ": " << head;
        EXPECT_GE(head.size(), std::min(minBytes, redacted.size())) << minBytes;
        EXPECT_EQ(head.find("001xx"), std::string::npos) << minBytes << ": " << head;
    }
}

class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { QVLogger::setInstanceClass(QVLogger::kMemoryLoggerClass); }

    testsupport::TemporaryDataRoot root{"logfiles"};
};

TEST_F(LogFileTest, TheInstanceClassSwitchDecidesWhetherLinesReachTheFile) {
    auto logger = QVSDKLogger::shared("LogFileSwitch");
    logger->info("memory only");
    EXPECT_EQ(logger->fileLogger()->readAll(), "");

    EXPECT_FALSE(QVLogger::setInstanceClass("NoSuchLogger"));
    EXPECT_EQ(QVLogger::instanceClass(), QVLogger::kMemoryLoggerClass);
    EXPECT_TRUE(QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass));
    logger->warning("record 001xx000003DGb2AAG failed");
    logger->error("second");

    EXPECT_EQ(logger->fileLogger()->readAll(), "WARNING record recordID failed\nERROR second\n");
    EXPECT_EQ(logger->entries().back().message, "second");
    const auto permissions = std::filesystem::status(logger->fileLogger()->logFile()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LogFileTest, AFullFileRotatesOnceAndReadsBackWhole) {
    QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
    auto logger = QVSDKLogger::shared("LogFileRotation");
    logger->fileLogger()->setMaxFileBytes(20);
    for (const auto* line : {"first-line", "second-line", "third-line", "fourth-line"}) logger->info(line);

    // Each line is 16 or 17 bytes with its level: every line starts a new file, and two files stay.
    EXPECT_EQ(logger->fileLogger()->readAll(), "INFO third-line\nINFO fourth-line\n");
    logger->fileLogger()->clear();
    EXPECT_EQ(logger->fileLogger()->readAll(), "");
}

// Lines of any length keep the files within their cap: each is cut before it is written or kept in memory,
// ends with a marker that gives its full length, and never ends inside a UTF-8 character.
TEST_F(LogFileTest, LongLinesAreCutWithAMarkerAndTheFilesStayWithinTheCap) {
    QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
    auto logger = QVSDKLogger::shared("LogFileCap");
    const std::size_t cap = 64 * 1024;
    logger->fileLogger()->setMaxFileBytes(cap);
    const std::string huge(5 << 20, 'a');
    for (int i = 0; i < 30; ++i) logger->info(std::string(8192, 'b'));  // enough to fill a file and rotate
    for (int i = 0; i < 3; ++i) logger->info(huge);
    std::string accented;
    while (accented.size() < 2 * QVFileLogger::kMaxLineBytes) accented += "\xC3\xA9";  // "é"
    logger->info("x" + accented);  // the cut would fall inside a character
    logger->info("short line");

    const auto file = logger->fileLogger()->logFile();
    const auto rotated = std::filesystem::path(file.string() + ".1");
    for (const auto& path : {file, rotated}) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_LE(std::filesystem::file_size(path), cap) << path;
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    const auto text = logger->fileLogger()->readAll();
    EXPECT_NE(text.find("a [cut: " + std::to_string(huge.size() + 5) + " bytes]\n"), std::string::npos);
    EXPECT_NE(text.find("\xC3\xA9 [cut: " + std::to_string(accented.size() + 6) + " bytes]\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("INFO short line\n"));

    const auto entries = logger->entries();
    ASSERT_GE(entries.size(), 5u);
    for (const auto& entry : entries) EXPECT_LE(entry.message.size(), QVFileLogger::kMaxLineBytes);
    EXPECT_TRUE(entries[entries.size() - 3].message.ends_with("a [cut: " + std::to_string(huge.size()) + " bytes]"));
    EXPECT_TRUE(entries[entries.size() - 2].message.ends_with("\xC3\xA9 [cut: " + std::to_string(accented.size() + 1) +
                                                              " bytes]"));
    EXPECT_EQ(entries.back().message, "short line");

    // A cap below the line bound holds too.
    logger->fileLogger()->clear();
    logger->fileLogger()->setMaxFileBytes(100);
    logger->info(huge);
    EXPECT_LE(std::filesystem::file_size(logger->fileLogger()->logFile()), 100u);
    EXPECT_TRUE(logger->fileLogger()->readAll().ends_with(" [cut: " + std::to_string(huge.size() + 5) + " bytes]\n"));
}

// A long line is redacted only as far as the file keeps it, and the file gets what it would cut from the line
// redacted whole: the same text, the marker with the redacted line's length, wherever a record id meets the
// cut.
TEST_F(LogFileTest, ALongLineCutAfterRedactionKeepsTheLineRedactedWholeWhereverTheCutFalls) {
    QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
    auto logger = QVSDKLogger::shared("LogFileRedactedCut");
    std::string ids;
    while (ids.size() < 3 * QVFileLogger::kMaxLineBytes) ids += "001xx000003DGb2AAG,";
    for (std::size_t shift = 0; shift < 40; ++shift) {
        const auto message = std::string(shift, '.') + ids;
        logger->fileLogger()->clear();
        logger->info(message);
        EXPECT_EQ(logger->fileLogger()->readAll(),
                  QVFileLogger::boundedLine("INFO " + QVSDKRedaction::redact(message)) + "\n")
            << shift;
    }
    const std::string oneRun(2 * QVFileLogger::kMaxLineBytes, 'z');  // no run ends before the cut
    logger->fileLogger()->clear();
    logger->info(oneRun);
    EXPECT_EQ(logger->fileLogger()->readAll(), QVFileLogger::boundedLine("INFO " + oneRun) + "\n");
}

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::perms modeOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

class FileLoggerTest : public ::testing::Test {
protected:
    void TearDown() override { QVFileLogger::setUser(std::nullopt); }

    testsupport::TemporaryDataRoot root{"filelogger"};
};

// The logger keeps its file open between lines; whatever happened to the file or its place in between, the
// next line lands in the file at the logger's place, with the file's and folders' private modes.
TEST_F(FileLoggerTest, TheNextLineFindsTheFileAtItsPlaceWhateverHappenedBetween) {
    using Disturbance = std::function<void(const std::filesystem::path& file)>;
    const struct {
        const char* name;
        Disturbance disturb;
        const char* firstFileText;  // what the first line's file holds at the end
    } cases[] = {
        {"nothing", [](const auto&) {}, "first\nsecond\n"},
        {"file removed", [](const auto& file) { std::filesystem::remove(file); }, "second\n"},
        {"folder removed", [](const auto& file) { std::filesystem::remove_all(file.parent_path()); }, "second\n"},
        {"file moved away",
         [](const auto& file) { std::filesystem::rename(file, std::filesystem::path(file.string() + ".1")); },
         "second\n"},
        {"user signed in", [](const auto&) { QVFileLogger::setUser("user-key"); }, "first\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QVFileLogger::setUser(std::nullopt);
        QVFileLogger logger("Placed");
        logger.clear();
        logger.append("first");
        const auto firstFile = logger.logFile();
        testCase.disturb(firstFile);
        logger.append("second");

        const auto file = logger.logFile();
        EXPECT_EQ(textOf(firstFile), testCase.firstFileText);
        EXPECT_EQ(textOf(file), file == firstFile ? testCase.firstFileText : "second\n");
        EXPECT_EQ(modeOf(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(modeOf(file.parent_path()), std::filesystem::perms::owner_all);
    }
}

// The cap counts what every writer of the file appended, not only this logger's lines.
TEST_F(FileLoggerTest, RotatesAtItsSizeCountingLinesOtherWritersAppended) {
    QVFileLogger first("Shared");
    QVFileLogger second("Shared");
    first.setMaxFileBytes(40);
    for (auto* logger : {&first, &second, &first, &second}) logger->append("123456789");  // 10 bytes each
    EXPECT_EQ(textOf(first.logFile()), "123456789\n123456789\n123456789\n123456789\n");
    first.append("last");
    EXPECT_EQ(textOf(first.logFile()), "last\n");
    EXPECT_EQ(textOf(first.logFile().string() + ".1"), "123456789\n123456789\n123456789\n123456789\n");
}

TEST_F(FileLoggerTest, LinesFromSeveralThreadsAndLoggersOfOneFileAreAllKeptWhole) {
    QVFileLogger first("Busy");
    QVFileLogger second("Busy");
    first.setMaxFileBytes(1 << 20);
    constexpr int kThreads = 6;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto& logger = t % 2 == 0 ? first : second;
            for (int i = 0; i < kLines; ++i) logger.append("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();

    std::istringstream text(first.readAll());
    std::multiset<std::string> lines;
    std::vector<int> lastLine(kThreads, -1);
    for (std::string line; std::getline(text, line);) {
        lines.insert(line);
        // Each thread's lines are in the order it logged them.
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, lastLine[t] + 1) << line;
        lastLine[t] = i;
    }
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            ASSERT_EQ(lines.count("thread " + std::to_string(t) + " line " + std::to_string(i)), 1u) << t << " " << i;
        }
    }
}

// A removed user's logs keep no open file: the text is gone from the disk, not only from its folder.
TEST_F(FileLoggerTest, RemovingAUsersLogsClosesTheirOpenFiles) {
    QVFileLogger::setUser("leaving-user");
    QVFileLogger logger("Leaving");
    logger.append("private line");
    const auto folder = logger.logFile().parent_path().string();
    QVFileLogger::removeUserLogs("leaving-user");

    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error).string();
        EXPECT_FALSE(target.starts_with(folder)) << target;
    }
}

// Lines logged in one quick burst rotate exactly as lines written one by one would: each file within the
// cap, the newest lines kept whole and in order.
TEST_F(FileLoggerTest, ABurstOfLinesRotatesAtTheCap) {
    QVFileLogger logger("Burst");
    logger.setMaxFileBytes(45);
    for (int i = 100; i < 200; ++i) logger.append("line-" + std::to_string(i));  // 9 bytes each: 5 a file
    const auto file = logger.logFile();
    EXPECT_EQ(textOf(file.string() + ".1"), "line-190\nline-191\nline-192\nline-193\nline-194\n");
    EXPECT_EQ(textOf(file), "line-195\nline-196\nline-197\nline-198\nline-199\n");
    EXPECT_EQ(modeOf(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Lines logged before a change of user or a removal of their logs go to their own user's file or are gone
// with it: never into another user's file.
TEST_F(FileLoggerTest, LinesStayWithTheirUser) {
    using platform::foundation::ApplicationData;
    constexpr int kLines = 2000;
    const auto logsOf = [](const char* user) { return ApplicationData::userFolder(user) / "Logs"; };
    QVFileLogger logger("Pending");
    std::string expected;
    QVFileLogger::setUser("ada");
    for (int i = 0; i < kLines; ++i) {
        logger.append("ada " + std::to_string(i));
        expected += "ada " + std::to_string(i) + "\n";
    }
    QVFileLogger::setUser("bob");
    logger.append("bob 0");
    EXPECT_EQ(textOf(logsOf("ada") / "Pending.log"), expected);
    EXPECT_EQ(textOf(logsOf("bob") / "Pending.log"), "bob 0\n");

    for (int i = 0; i < kLines; ++i) logger.append("bob " + std::to_string(i));
    QVFileLogger::removeUserLogs("bob");
    QVFileLogger::setUser("ada");
    EXPECT_FALSE(std::filesystem::exists(logsOf("bob")));
    EXPECT_EQ(textOf(logsOf("ada") / "Pending.log"), expected);
}

// Each line goes to the data root current when it was logged, whatever became of the roots before.
TEST_F(FileLoggerTest, ALineLoggedAfterARootChangeLandsUnderTheNewRoot) {
    using platform::foundation::ApplicationData;
    constexpr int kRoots = 50;
    QVFileLogger logger("Rooted");
    std::vector<std::filesystem::path> roots;
    for (int i = 0; i < kRoots; ++i) {
        roots.push_back(root.path() / "roots" / std::to_string(i));
        ApplicationData::setRoot(roots.back());
        logger.append("line " + std::to_string(i));
        // Every other root is gone before the next line: the next line still lands under its own root.
        if (i % 2 == 1) std::filesystem::remove_all(roots.back());
    }
    ApplicationData::setRoot(root.path());
    for (int i = 0; i < kRoots; i += 2) {
        EXPECT_EQ(textOf(roots[i] / "Logs" / "Rooted.log"), "line " + std::to_string(i) + "\n") << i;
    }
    logger.append("back home");
    EXPECT_EQ(logger.readAll(), "back home\n");
}

// A line is in the file once append() returns: a process killed right after logging leaves every line.
TEST_F(FileLoggerTest, AProcessKilledRightAfterLoggingLeavesEveryLine) {
    constexpr int kLines = 200;
    QVFileLogger logger("Killed");
    logger.clear();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QVFileLogger killed("Killed");
        for (int i = 0; i < kLines; ++i) killed.append("line " + std::to_string(i));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child did not end";
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const auto text = logger.readAll();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), kLines);
    std::string expected;
    for (int i = 0; i < kLines; ++i) expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(FileLoggerTest, AReadRightAfterALineSeesIt) {
    QVFileLogger logger("Reader");
    QVFileLogger other("Reader");
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        (i % 2 == 0 ? logger : other).append("line " + std::to_string(i));
        expected += "line " + std::to_string(i) + "\n";
        ASSERT_EQ(logger.readAll(), expected);
        ASSERT_EQ(textOf(other.logFile()), expected);
    }
}

// Writers of one file that find it full at the same moment move it aside once: the older file keeps the
// lines that filled it, and the current one every line that came after. (Two moves would put the fresh
// file over the older one and lose its lines.)
TEST_F(FileLoggerTest, WritersThatFindTheFileFullTogetherMoveItAsideOnce) {
    constexpr int kWriters = 8;
    constexpr int kTrials = 20;
    constexpr std::size_t kLineBytes = 100;  // with its line feed
    const auto lineOf = [](const char* what, int writer) {
        auto line = std::string(what) + " " + std::to_string(writer) + " ";
        return line + std::string(kLineBytes - 1 - line.size(), 'x');
    };
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<std::unique_ptr<QVFileLogger>> loggers;
        std::string before;
        for (int writer = 0; writer < kWriters; ++writer) {
            loggers.push_back(std::make_unique<QVFileLogger>("FullTogether"));
            // Room for every writer's first line and half of one more.
            loggers.back()->setMaxFileBytes(kWriters * kLineBytes + kLineBytes / 2);
            if (writer == 0) loggers[0]->clear();
            loggers.back()->append(lineOf("before", writer));
            before += lineOf("before", writer) + "\n";
        }
        std::latch start(kWriters);
        std::vector<std::thread> threads;
        for (int writer = 0; writer < kWriters; ++writer) {
            threads.emplace_back([&, writer] {
                start.arrive_and_wait();
                loggers[writer]->append(lineOf("after", writer));
            });
        }
        for (auto& thread : threads) thread.join();

        const auto file = loggers[0]->logFile();
        ASSERT_EQ(textOf(file.string() + ".1"), before);
        std::istringstream current(textOf(file));
        std::set<std::string> after;
        for (std::string line; std::getline(current, line);) after.insert(line);
        std::set<std::string> expected;
        for (int writer = 0; writer < kWriters; ++writer) expected.insert(lineOf("after", writer));
        ASSERT_EQ(after, expected);
    }
}

// Counts the signals the interrupted writer got; a handler installed without SA_RESTART, so that a write
// it interrupts ends early as on a slow or remote file system.
std::atomic<int> interruptions{0};
void countInterruption(int) { ++interruptions; }

// The system call `thread` is blocked in, as /proc shows it ("running" when it is in none).
std::string systemCallOf(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string call;
    in >> call;
    return call;
}

// A line whose write is interrupted by signals, before any of it is written and after a part, still
// reaches the file whole. The log file is a FIFO whose reader the test holds: the logger's write blocks
// while it is full, and ends early at each signal.
TEST_F(FileLoggerTest, ALineWhoseWriteIsInterruptedReachesTheFileWhole) {
    QVFileLogger logger("Interrupted");
    const auto file = logger.logFile();
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Fills the pipe with whole pages, so that reading one page makes room for exactly one.
    const int filler = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    const std::string page(4096, 'f');
    std::size_t filled = 0;
    while (::write(filler, page.data(), page.size()) == static_cast<ssize_t>(page.size())) filled += page.size();
    ::close(filler);
    const auto inPipe = [&] {
        int bytes = 0;
        ::ioctl(reader, FIONREAD, &bytes);
        return static_cast<std::size_t>(bytes);
    };

    struct sigaction interrupt {};
    interrupt.sa_handler = countInterruption;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &previous), 0);

    // Longer than PIPE_BUF, so that the kernel may write a part of it.
    const std::string line = "interrupted " + std::string(QVFileLogger::kMaxLineBytes - 12, 'l');
    std::atomic<pid_t> writerThread{0};
    std::atomic<bool> appended{false};
    std::thread writer([&] {
        writerThread = ::gettid();
        logger.append(line);
        appended = true;
    });
    const auto waitFor = [&](const char* what, const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && !appended) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waited for " << what;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const auto blockedInWrite = [&] { return writerThread && systemCallOf(writerThread) == std::to_string(SYS_write); };
    // Interrupts the write the writer is blocked in, and waits until the writer handled the signal.
    const auto interruptWrite = [&] {
        waitFor("the blocked write", blockedInWrite);
        const int before = interruptions;
        if (!appended) ::pthread_kill(writer.native_handle(), SIGUSR1);
        waitFor("the signal", [&] { return interruptions > before; });
    };

    interruptWrite();  // nothing of the line written yet: EINTR
    char buffer[4096];
    ASSERT_EQ(::read(reader, buffer, sizeof buffer), static_cast<ssize_t>(sizeof buffer));
    waitFor("a page of the line", [&] { return inPipe() == filled && blockedInWrite(); });
    interruptWrite();  // a page of the line written: a short write
    interruptWrite();  // the rest not written yet: EINTR

    std::string received(sizeof buffer, 'f');
    while (!appended || inPipe() > 0) {
        const auto count = ::read(reader, buffer, sizeof buffer);
        if (count > 0) received.append(buffer, static_cast<std::size_t>(count));
        if (count <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(reader);
    EXPECT_EQ(received.size(), filled + line.size() + 1);
    EXPECT_TRUE(received.substr(filled) == line + "\n") << "the line is not whole after the filler";
}

}  // namespace
}  // namespace outside::quorvanesdk
