// One run at a time in a run folder: a RunFolderLock holds an exclusive advisory lock (flock) on the file
// "lock" in the folder for as long as it lives, and the file names the holder's process id, so that a
// second run can say who uses the folder. The kernel releases the lock when the last descriptor of it is
// closed, so a holder that ends by any path, a SIGKILL included, leaves the folder free.
//
// scripts/run takes the lock before it sets up and builds, and hands its descriptor on to the runner it
// starts (as flock(1) hands its descriptor to the command it runs): a descriptor of the lock file that
// this process inherited and that holds the lock is taken over, not locked again. The descriptor held is
// closed on exec, so the processes the runner starts do not keep the folder locked after it ends.
//
// Thread safety: made and destroyed on one thread; a plain value otherwise.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace testsupport {

// Another process holds the lock of a run folder.
class RunFolderInUse : public std::runtime_error {
public:
    RunFolderInUse(const std::filesystem::path& folder, std::optional<pid_t> holder);

    // The holder's process id as its lock file names it; none when the file names none yet.
    std::optional<pid_t> holder() const { return holder_; }

private:
    std::optional<pid_t> holder_;
};

class RunFolderLock {
public:
    static constexpr const char* kFileName = "lock";

    // Takes the lock of `folder` (made when missing) and writes this process's id into its lock file.
    // Throws RunFolderInUse when another process holds it, std::system_error when the folder or its lock
    // file cannot be made or locked.
    explicit RunFolderLock(const std::filesystem::path& folder);
    // Releases the lock (unless a descriptor it was handed still holds it elsewhere).
    ~RunFolderLock();
    RunFolderLock(const RunFolderLock&) = delete;
    RunFolderLock& operator=(const RunFolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace testsupport
