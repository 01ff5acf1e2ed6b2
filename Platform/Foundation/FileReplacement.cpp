#include "Platform/Foundation/FileReplacement.h"

#include "Platform/Foundation/FileDescriptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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
// How many flushes a commit runs at the same time.
constexpr std::size_t kFlushThreads = 8;

std::atomic<FileCalls*> installedCalls{nullptr};

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error = errno) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool writeAll(int fd, std::string_view contents, const std::filesystem::path& temporary) {
    while (!contents.empty()) {
        const ssize_t written = FileCalls::current().writeFile(fd, contents, temporary);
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

// Runs `flush(index)` for each index below `count`, on up to kFlushThreads threads at once. An exception
// that a flush throws stops the flushes not yet started and is thrown again here once every thread is done.
template <class Flush>
void flushSideBySide(std::size_t count, Flush flush) {
    std::atomic<std::size_t> next{0};
    std::mutex thrownMutex;
    std::exception_ptr thrown;
    auto flushSome = [&] {
        try {
            for (std::size_t index = next++; index < count; index = next++) flush(index);
        } catch (...) {
            next = count;
            std::lock_guard lock(thrownMutex);
            if (!thrown) thrown = std::current_exception();
        }
    };
    std::vector<std::thread> flushers;
    const std::size_t threads = std::min(kFlushThreads, count);
    try {
        for (std::size_t index = 1; index < threads; ++index) flushers.emplace_back(flushSome);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the flushes.
    }
    flushSome();
    for (auto& flusher : flushers) flusher.join();
    if (thrown) std::rethrow_exception(thrown);
}

bool isRandomPart(std::string_view text) {
    return text.size() == kRandomLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Removes the temporary `file` when it is a regular file no writer holds; true when it was removed.
bool removeIfAbandoned(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (!lockExclusively(fd.get(), false)) return false;
    return ::unlink(file.c_str()) == 0;
}

}  // namespace

// The steps of a replacement, on the prepared replacement's own descriptor.
struct ReplacementSteps {
    // A new temporary for `file` holding what `contents` writes; throws as prepareReplacement says, and
    // what `contents` throws.
    static PreparedReplacement write(const std::filesystem::path& file, const ContentsWriter& contents) {
        std::string temporary;
        const int fd = makeTemporary(file, temporary);
        if (fd < 0) fail("cannot make a temporary file", file);
        // Owned from here: a failed write below removes the temporary again.
        PreparedReplacement prepared(file, std::move(temporary), fd);
        contents([&prepared, &file](std::string_view bytes) {
            if (!writeAll(prepared.fd_, bytes, prepared.temporary_)) fail("cannot write a temporary file", file);
        });
        return prepared;
    }

    static PreparedReplacement write(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
        return write(file, [pieces](const std::function<void(std::string_view)>& write) {
            for (const auto piece : pieces) write(piece);
        });
    }

    static void startWriteback(const PreparedReplacement& prepared) {
        // A hint only: the commit's flush waits for the writing and reports its failures.
        ::sync_file_range(prepared.fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    // 0, or the errno of the failed flush.
    static int flush(const PreparedReplacement& prepared) {
        return FileCalls::current().flushFile(prepared.fd_, prepared.temporary_) == 0 ? 0 : errno;
    }

    // 0, or the errno of the failed rename.
    static int rename(PreparedReplacement& prepared) {
        if (FileCalls::current().renameFile(prepared.temporary_, prepared.file_) != 0) return errno;
        prepared.removesTemporary_ = false;
        return 0;
    }

    // The identity of the file the replacement put in place, once renamed, from its own descriptor.
    static std::optional<FileIdentity> identity(const PreparedReplacement& prepared) {
        return identityOf(prepared.fd_);
    }

    // Closes the temporary and leaves it in its folder.
    static void leave(PreparedReplacement& prepared) {
        prepared.removesTemporary_ = false;
        prepared.discard();
    }
};

namespace {

// As commitReplacements, and answers the identity of each file put in place (nothing for the others), read
// from its descriptor after its rename.
std::vector<std::optional<FileIdentity>> commitAll(std::vector<PreparedReplacement> replacements,
                                                   const std::vector<std::filesystem::path>& otherFolders) {
    std::optional<std::filesystem::filesystem_error> failure;
    auto note = [&failure](const char* what, const std::filesystem::path& path, int error) {
        if (!failure) failure.emplace(what, path, std::error_code(error, std::generic_category()));
    };
    // The flushes run side by side, so the file system can commit many of them at once instead of one
    // after the other; a file is renamed only once its temporary is on disk.
    std::vector<int> flushErrors(replacements.size(), 0);
    try {
        flushSideBySide(replacements.size(),
                        [&](std::size_t index) { flushErrors[index] = ReplacementSteps::flush(replacements[index]); });
    } catch (...) {
        // File calls that throw stand for a crash in the middle of the batch (the system's never throw):
        // the temporaries stay where such a crash leaves them, for the next cleanup.
        for (auto& prepared : replacements) ReplacementSteps::leave(prepared);
        throw;
    }

    std::set<std::filesystem::path> folders;
    std::vector<std::optional<FileIdentity>> identities(replacements.size());
    for (std::size_t index = 0; index < replacements.size(); ++index) {
        auto& prepared = replacements[index];
        if (flushErrors[index] != 0) {
            note("cannot flush a temporary file", prepared.file(), flushErrors[index]);
        } else if (const int error = ReplacementSteps::rename(prepared); error != 0) {
            note("cannot rename a temporary file", prepared.file(), error);
        } else {
            identities[index] = ReplacementSteps::identity(prepared);
            if (!identities[index]) note("cannot read the identity of a file", prepared.file(), errno);
            folders.insert(folderOf(prepared.file()));
        }
    }
    // The temporaries not renamed are removed before the folders' flush.
    replacements.clear();
    for (const auto& folder : otherFolders) folders.insert(folder.empty() ? std::filesystem::path(".") : folder);

    const std::vector<std::filesystem::path> distinct(folders.begin(), folders.end());
    std::vector<int> folderErrors(distinct.size(), 0);
    flushSideBySide(distinct.size(), [&](std::size_t index) {
        folderErrors[index] = FileCalls::current().flushFolder(distinct[index]) == 0 ? 0 : errno;
    });
    for (std::size_t index = 0; index < distinct.size(); ++index) {
        if (folderErrors[index] != 0) note("cannot flush a folder", distinct[index], folderErrors[index]);
    }
    if (failure) throw *failure;
    return identities;
}

// Commits the one replacement and answers the identity of the file it put in place.
FileIdentity commitOne(PreparedReplacement prepared) {
    std::vector<PreparedReplacement> one;
    one.push_back(std::move(prepared));
    return *commitAll(std::move(one), {}).front();
}

}  // namespace

PreparedReplacement::PreparedReplacement(std::filesystem::path file, std::filesystem::path temporary, int fd)
    : file_(std::move(file)), temporary_(std::move(temporary)), fd_(fd) {}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : file_(std::move(other.file_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      removesTemporary_(other.removesTemporary_) {}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        temporary_ = std::move(other.temporary_);
        fd_ = std::exchange(other.fd_, -1);
        removesTemporary_ = other.removesTemporary_;
    }
    return *this;
}

PreparedReplacement::~PreparedReplacement() { discard(); }

void PreparedReplacement::discard() noexcept {
    if (fd_ < 0) return;
    // Removed while still locked, so that no cleanup takes it for a leftover in between.
    if (removesTemporary_) ::unlink(temporary_.c_str());
    ::close(fd_);
    fd_ = -1;
}

int FileCalls::makeFolder(const std::filesystem::path& folder, mode_t mode) { return ::mkdir(folder.c_str(), mode); }

ssize_t FileCalls::writeFile(int fd, std::string_view bytes, const std::filesystem::path&) {
    return ::write(fd, bytes.data(), bytes.size());
}

int FileCalls::flushFile(int fd, const std::filesystem::path&) { return ::fsync(fd); }

int FileCalls::renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileCalls::flushFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

FileIdentity replaceFile(const std::filesystem::path& file, std::string_view contents) {
    return replaceFile(file, std::span<const std::string_view>(&contents, 1));
}

FileIdentity replaceFile(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    return commitOne(ReplacementSteps::write(file, pieces));
}

FileIdentity replaceFile(const std::filesystem::path& file, const ContentsWriter& contents) {
    return commitOne(ReplacementSteps::write(file, contents));
}

PreparedReplacement prepareReplacement(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    auto prepared = ReplacementSteps::write(file, pieces);
    ReplacementSteps::startWriteback(prepared);
    return prepared;
}

void commitReplacements(std::vector<PreparedReplacement> replacements,
                        const std::vector<std::filesystem::path>& otherFolders) {
    commitAll(std::move(replacements), otherFolders);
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
