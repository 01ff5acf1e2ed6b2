/*
 * Guards a run folder with flock on a file inside it. The constructor first looks through the
 * process's open descriptors for an inherited one that can hold the lock, and opens the file
 * itself if there is none. Once locked, it writes its process id into the file, which a refused
 * run reads to name the holder in RunFolderInUse.
 */
#include "TestSupport/HostRunner/RunFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <system_error>

namespace testsupport {

namespace {

constexpr mode_t kFileMode = 0600;

// Reads errno, so a caller that cleans up first must save errno and put it back.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

std::string inUseMessage(const std::filesystem::path& folder, std::optional<pid_t> holder) {
    return "another run" + (holder ? " (pid " + std::to_string(*holder) + ")" : std::string()) +
           " uses the run folder " + folder.string() +
           "; wait for it to end, or give this run a folder of its own (--run-folder)";
}

// The process id the lock file names, if any.
std::optional<pid_t> namedHolder(const std::filesystem::path& file) {
    // An empty file or one without a positive number gives no holder, as when another run has
    // locked the file but not yet written its id.
    std::ifstream in(file);
    long pid = 0;
    if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
    return std::nullopt;
}

// A descriptor of `file` this process inherited (one without close-on-exec: the lock's own descriptors
// have it) that holds the file's lock, or takes it when no one holds it; -1 when there is none.
int inheritedHolder(const std::filesystem::path& file) {
    struct stat wanted {};
    if (::stat(file.c_str(), &wanted) != 0) return -1;
    std::error_code error;
    std::filesystem::directory_iterator entry("/proc/self/fd", error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const auto name = entry->path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
        struct stat found {};
        // Compared by device and inode, which identify the file whatever path the descriptor was
        // opened by.
        if (::fstat(fd, &found) != 0 || found.st_dev != wanted.st_dev || found.st_ino != wanted.st_ino) continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
        // A flock lock belongs to the open file description, which an inherited descriptor shares
        // with its parent's. Locking again therefore succeeds if that description already holds
        // the lock, and fails if a different one does.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    }
    return -1;
}

}  // namespace

RunFolderInUse::RunFolderInUse(const std::filesystem::path& folder, std::optional<pid_t> holder)
    : std::runtime_error(inUseMessage(folder, holder)), holder_(holder) {}

RunFolderLock::RunFolderLock(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto file = folder / kFileName;
    // Must come before the open below: a newly opened description would conflict with the
    // inherited lock, and the run would be refused because of its own parent.
    fd_ = inheritedHolder(file);
    if (fd_ >= 0) {
        // Taken over: the processes this one starts do not inherit it in turn.
        if (::fcntl(fd_, F_SETFD, FD_CLOEXEC) != 0) fail("the run folder's lock");
    } else {
        // Opened without O_TRUNC, so a run that is then refused leaves the holder's id in the file
        // to be read.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
        if (fd_ < 0) fail("the run folder's lock file " + file.string());
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // close may change errno, so the cause is saved before it.
            const int error = errno;
            ::close(fd_);
            if (error == EWOULDBLOCK) throw RunFolderInUse(folder, namedHolder(file));
            errno = error;
            fail("the run folder's lock " + file.string());
        }
    }
    const auto pid = std::to_string(::getpid()) + "\n";
    // Emptied first, as "99\n" written over "12345\n" would leave "99\n45\n". pwrite at 0 ignores
    // the file offset, which an inherited descriptor shares with its parent.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        const int error = errno;
        ::close(fd_);
        errno = error;
        fail("the run folder's lock file " + file.string());
    }
}

RunFolderLock::~RunFolderLock() { ::close(fd_); }

}  // namespace testsupport
