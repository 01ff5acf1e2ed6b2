#include "Platform/Security/PrivateFile.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Security/SecurityError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::security {

namespace {

constexpr mode_t kFileMode = 0600;
// How many flushes syncPrivateFiles runs at the same time.
constexpr std::size_t kFlushThreads = 8;

[[noreturn]] void unavailable() { throw SecurityError(SecurityError::Code::keyStoreUnavailable); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows up here).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Makes each missing folder of `folder` with mode 0700; existing folders keep their mode.
void makeFolders(const std::filesystem::path& folder) {
    try {
        foundation::ApplicationData::createPrivateFolder(folder);
    } catch (const std::filesystem::filesystem_error&) {
        unavailable();
    }
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool syncFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Runs `action` on `file` opened for reading and returns its answer; true when the file does not exist
// (removed since it was written: nothing left to flush), false when it cannot be opened.
template <class Action>
bool withOpenFile(const std::filesystem::path& file, Action action) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT;
    return action(fd.get());
}

// Runs `flush` on each of `paths`, on up to kFlushThreads threads at once; false when one failed.
template <class Flush>
bool flushSideBySide(const std::vector<std::filesystem::path>& paths, Flush flush) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto flushSome = [&] {
        for (std::size_t index = next++; index < paths.size(); index = next++) {
            if (!flush(paths[index])) failed = true;
        }
    };
    std::vector<std::thread> flushers;
    const std::size_t threads = std::min<std::size_t>(kFlushThreads, paths.size());
    try {
        for (std::size_t index = 1; index < threads; ++index) flushers.emplace_back(flushSome);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the flushes.
    }
    flushSome();
    for (auto& flusher : flushers) flusher.join();
    return !failed;
}

}  // namespace

std::optional<std::string> readPrivateFile(const std::filesystem::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        unavailable();
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) unavailable();
    if ((status.st_mode & 077) != 0) ::fchmod(fd.get(), kFileMode);

    std::string contents;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            unavailable();
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

void writePrivateFileAtomically(const std::filesystem::path& file, std::string_view contents, Durability durability) {
    writePrivateFileAtomically(file, std::span<const std::string_view>(&contents, 1), durability);
}

void writePrivateFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                                Durability durability) {
    const bool flush = durability == Durability::immediate;
    const auto folder = folderOf(file);
    makeFolders(folder);
    std::string temporary = (folder / (file.filename().string() + ".XXXXXX")).string();
    // mkostemp makes the file with mode 0600 from the start, whatever the umask.
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) unavailable();
    bool ok = ::fchmod(fd.get(), kFileMode) == 0;
    for (const auto piece : pieces) ok = ok && writeAll(fd.get(), piece);
    ok = ok && (!flush || ::fsync(fd.get()) == 0);
    // A deferred write starts its writeback at once (a hint: the later flush reports failures), so that
    // flush finds most of it done.
    if (ok && !flush) ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    ok = fd.close() && ok;
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        unavailable();
    }
    if (flush && !syncFolder(folder)) unavailable();
}

void syncPrivateFiles(const std::vector<std::filesystem::path>& files) {
    // Deferred writes started their writeback; the flushes run side by side, so the file system can
    // commit many of them at once instead of one after the other. The folders follow the same way, once
    // each, after every file is on disk.
    if (!flushSideBySide(files, [](const std::filesystem::path& file) {
            return withOpenFile(file, [](int fd) { return ::fsync(fd) == 0; });
        }))
        unavailable();
    std::set<std::filesystem::path> distinct;
    for (const auto& file : files) distinct.insert(folderOf(file));
    const std::vector<std::filesystem::path> folders(distinct.begin(), distinct.end());
    if (!flushSideBySide(folders, syncFolder)) unavailable();
}

PrivateFileLock::PrivateFileLock(const std::filesystem::path& lockFile) {
    makeFolders(folderOf(lockFile));
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd_ < 0) unavailable();
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            unavailable();
        }
    }
}

PrivateFileLock::~PrivateFileLock() { ::close(fd_); }

}  // namespace platform::security
