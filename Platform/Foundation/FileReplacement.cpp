#include "Platform/Foundation/FileReplacement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomLength = 6;  // the "XXXXXX" that mkostemp fills
// How many times a replacement makes a new temporary when a cleanup removed the last one before its lock.
constexpr int kTemporaryAttempts = 3;
// How many flushes flushReplacedFiles runs at the same time.
constexpr std::size_t kFlushThreads = 8;

std::atomic<FileCalls*> installedCalls{nullptr};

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

private:
    int fd_;
};

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error = errno) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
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

bool lockExclusively(int fd, bool wait) {
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// A new temporary file for `file`, made 0600 and locked; -1 with errno set when none can be made.
int makeTemporary(const std::filesystem::path& file, std::string& temporary) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary = (folderOf(file) / ("." + file.filename().string() + std::string(kTemporaryMark) + "XXXXXX")).string();
        // mkostemp makes the file with mode 0600 from the start; fchmod keeps it so whatever the umask.
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat status {};
        if (::fchmod(fd, kFileMode) != 0 || !lockExclusively(fd, true) || ::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            errno = error;
            return -1;
        }
        // A cleanup of the folder may have removed it between its making and its lock: make another.
        if (status.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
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

// Flushes `file`; true also when it does not exist (removed since it was written: nothing to flush).
bool flushExisting(const std::filesystem::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT;
    return FileCalls::current().flushFile(fd.get(), file) == 0;
}

bool isRandomPart(std::string_view text) {
    return text.size() == kRandomLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Removes the temporary `file` when it is a regular file no writer holds; true when it was removed.
bool removeIfAbandoned(const std::filesystem::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (!lockExclusively(fd.get(), false)) return false;
    return ::unlink(file.c_str()) == 0;
}

}  // namespace

int FileCalls::flushFile(int fd, const std::filesystem::path&) { return ::fsync(fd); }

int FileCalls::renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileCalls::flushFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return -1;
    return ::fsync(fd.get());
}

FileCalls& FileCalls::current() {
    static auto* system = new FileCalls();  // never destroyed: writer threads replace files during exit
    FileCalls* installed = installedCalls.load();
    return installed ? *installed : *system;
}

ScopedFileCalls::ScopedFileCalls(FileCalls& calls) : previous_(installedCalls.exchange(&calls)) {}

ScopedFileCalls::~ScopedFileCalls() { installedCalls.store(previous_); }

void replaceFile(const std::filesystem::path& file, std::string_view contents, Durability durability) {
    replaceFile(file, std::span<const std::string_view>(&contents, 1), durability);
}

void replaceFile(const std::filesystem::path& file, std::span<const std::string_view> pieces, Durability durability) {
    auto& calls = FileCalls::current();
    const bool flush = durability == Durability::immediate;
    std::string temporary;
    // Open (and locked) until the temporary is renamed or removed.
    Descriptor fd(makeTemporary(file, temporary));
    if (fd.get() < 0) fail("cannot make a temporary file", file);
    auto abandon = [&](const char* what) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(what, file, error);
    };
    for (const auto piece : pieces) {
        if (!writeAll(fd.get(), piece)) abandon("cannot write a temporary file");
    }
    if (flush) {
        if (calls.flushFile(fd.get(), temporary) != 0) abandon("cannot flush a temporary file");
    } else {
        // A deferred replacement starts its writeback at once (a hint: the later flush reports failures),
        // so that flush finds most of it done.
        ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (calls.renameFile(temporary, file) != 0) abandon("cannot rename a temporary file");
    if (flush && calls.flushFolder(folderOf(file)) != 0) fail("cannot flush a folder", folderOf(file));
}

bool flushReplacedFiles(const std::vector<std::filesystem::path>& files) {
    // The flushes run side by side, so the file system can commit many of them at once instead of one
    // after the other. The folders follow the same way, once each, after every file is on disk.
    if (!flushSideBySide(files, flushExisting)) return false;
    std::set<std::filesystem::path> distinct;
    for (const auto& file : files) distinct.insert(folderOf(file));
    const std::vector<std::filesystem::path> folders(distinct.begin(), distinct.end());
    return flushSideBySide(folders,
                           [](const std::filesystem::path& folder) { return FileCalls::current().flushFolder(folder) == 0; });
}

bool isReplacementTemporaryName(std::string_view name) {
    constexpr std::size_t kSuffix = kTemporaryMark.size() + kRandomLength;
    if (name.size() < 1 + 1 + kSuffix || name.front() != '.') return false;
    const auto suffix = name.substr(name.size() - kSuffix);
    return suffix.starts_with(kTemporaryMark) && isRandomPart(suffix.substr(kTemporaryMark.size()));
}

std::size_t removeLeftoverTemporaries(const std::filesystem::path& folder) noexcept {
    std::size_t removed = 0;
    try {
        std::error_code error;
        const auto where = folder.empty() ? std::filesystem::path(".") : folder;
        for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
            if (isReplacementTemporaryName(it->path().filename().string()) && removeIfAbandoned(it->path())) ++removed;
        }
    } catch (const std::exception&) {
        // A name that cannot be held in memory: the rest stays for the next cleanup.
    }
    return removed;
}

}  // namespace platform::foundation
