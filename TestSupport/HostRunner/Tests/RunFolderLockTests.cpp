// One run at a time in a run folder: a second lock of a held folder fails naming the holder's pid, whether
// the holder is this process or another; the folder is free again once the holder released it or was
// killed, and a process the holder started keeps none of it. A descriptor handed down with the lock held
// (as scripts/run hands it to the runner) is taken over, not refused.
#include "TestSupport/HostRunner/RunFolderLock.h"

#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

using testing::readFile;

// Whether another open of `folder`'s lock file could take its lock now.
bool lockIsFree(const std::filesystem::path& folder) {
    const int fd = ::open((folder / RunFolderLock::kFileName).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// The pid a second lock of `folder` names as its holder; fails the test when the second lock is taken.
std::optional<pid_t> refusedHolder(const std::filesystem::path& folder) {
    try {
        RunFolderLock second(folder);
        ADD_FAILURE() << "a second lock of " << folder << " was taken";
        return std::nullopt;
    } catch (const RunFolderInUse& inUse) {
        EXPECT_NE(std::string(inUse.what()).find(" uses the run folder " + folder.string() + "; "), std::string::npos)
            << inUse.what();
        return inUse.holder();
    }
}

// Starts a process that runs on for a while, and returns once it has started its program.
void startSleeper(std::optional<ChildRun>& child) {
    child.emplace("/bin/sh", std::vector<std::string>{"-c", "echo started && exec sleep 30"});
    ASSERT_TRUE(child->waitForLine("started", std::chrono::seconds(30))) << child->text();
}

TEST(RunFolderLockTest, ASecondLockOfAHeldFolderFailsNamingTheHolderAndTheFolderIsFreeOnceReleased) {
    testing::RunFolder root;
    const auto folder = root.path() / "build" / "run";  // made when missing
    std::optional<ChildRun> child;
    {
        RunFolderLock first(folder);
        EXPECT_EQ(readFile(folder / RunFolderLock::kFileName), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(refusedHolder(folder), ::getpid());
        EXPECT_FALSE(lockIsFree(folder));
        // The refused lock left the holder's pid as it was.
        EXPECT_EQ(readFile(folder / RunFolderLock::kFileName), std::to_string(::getpid()) + "\n");
        // A process started by the holder, running on after the holder released the lock.
        startSleeper(child);
    }
    EXPECT_TRUE(lockIsFree(folder));
    RunFolderLock again(folder);
}

TEST(RunFolderLockTest, AHolderKilledWithSigkillLeavesTheFolderFree) {
    testing::RunFolder root;
    const auto folder = root.path();
    const auto lockFile = (folder / RunFolderLock::kFileName).string();
    // Holds the lock as scripts/run does (flock on a descriptor of the shell, its pid written), then sleeps.
    ChildRun holder("/bin/sh", {"-c", "exec 9>>'" + lockFile + "' && flock -n 9 && echo $$ >'" + lockFile +
                                          "' && echo held && exec sleep 60"});
    ASSERT_TRUE(holder.waitForLine("held", std::chrono::seconds(30))) << holder.text();
    EXPECT_EQ(refusedHolder(folder), holder.pid());
    holder.signal(SIGKILL);
    holder.wait(std::chrono::seconds(30));
    RunFolderLock taken(folder);
    EXPECT_EQ(readFile(lockFile), std::to_string(::getpid()) + "\n");
}

TEST(RunFolderLockTest, ADescriptorHandedDownWithTheLockHeldIsTakenOverAndNotPassedOn) {
    testing::RunFolder root;
    const auto folder = root.path();
    // The lock as scripts/run hands it down: an inherited descriptor (no close-on-exec) that holds it.
    const int handed = ::open((folder / RunFolderLock::kFileName).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    ASSERT_GE(handed, 0);
    ASSERT_EQ(::flock(handed, LOCK_EX | LOCK_NB), 0);
    std::optional<ChildRun> child;
    {
        RunFolderLock taken(folder);
        EXPECT_EQ(readFile(folder / RunFolderLock::kFileName), std::to_string(::getpid()) + "\n");
        EXPECT_NE(::fcntl(handed, F_GETFD) & FD_CLOEXEC, 0);
        // Taken over once: a second lock in this process is refused as any other.
        EXPECT_EQ(refusedHolder(folder), ::getpid());
        // A process started by the holder, running on after the holder released the lock.
        startSleeper(child);
    }
    // The lock closed the descriptor it took over; the sleeping child holds none of it.
    EXPECT_EQ(::fcntl(handed, F_GETFD), -1);
    EXPECT_TRUE(lockIsFree(folder));
}

}  // namespace
}  // namespace testsupport
