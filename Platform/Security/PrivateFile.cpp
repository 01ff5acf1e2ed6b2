/*
 * Reads, replaces and locks files meant for their owner alone, and turns system and filesystem
 * failures into SecurityError codes. The writing functions first make the missing folders, then
 * leave the replacement to the foundation functions. Preparing and committing are two steps: the
 * folders are made while preparing, so the commit makes none. None of the read or write functions
 * takes a lock, so a caller that reads, changes and writes back must hold a PrivateFileLock around
 * the whole cycle.
 */
#include "Platform/Security/PrivateFile.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileDescriptor.h"
#include "Platform/Security/SecurityError.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::security {

namespace {

constexpr mode_t kFileMode = 0600;

using Code = SecurityError::Code;

// Throws `code` with errno, or `error`, as its cause.
[[noreturn]] void failWith(Code code, int error = errno) {
    // The default argument reads errno at the point of the call, so nothing that may change errno
    // can come between the failed call and failWith.
    throw SecurityError(code, std::error_code(error, std::generic_category()));
}
[[noreturn]] void failWith(Code code, const std::filesystem::filesystem_error& error) {
    throw SecurityError(code, error.code());
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    // A bare file name such as "keys.json" has an empty parent path, which stands for the current
    // folder.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Makes each missing folder of `folder` with mode 0700; existing folders keep their mode.
void makeFolders(const std::filesystem::path& folder) {
    try {
        foundation::ApplicationData::createPrivateFolder(folder);
    } catch (const std::filesystem::filesystem_error& error) {
        failWith(Code::folderNotMade, error);
    }
}

}  // namespace

std::optional<std::string> readPrivateFile(const std::filesystem::path& file) {
    foundation::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        failWith(Code::fileUnreadable);
    }
    // Checking the open descriptor instead of the path keeps the checks and the read on one file,
    // even if another is renamed over the path meanwhile.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) failWith(Code::fileUnreadable);
    if (!S_ISREG(status.st_mode)) failWith(Code::fileUnreadable, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    // The mask picks the group and other bits: 0644 gives 044 and is narrowed, while 0600 and 0400
    // give 0 and stay as they are.
    if ((status.st_mode & 077) != 0) ::fchmod(fd.get(), kFileMode);

    std::string contents;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            failWith(Code::fileUnreadable);
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

foundation::FileIdentity writePrivateFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    return writePrivateFileAtomically(file, std::span<const std::string_view>(&contents, 1));
}

foundation::FileIdentity writePrivateFileAtomically(const std::filesystem::path& file,
                                                    std::span<const std::string_view> pieces) {
    makeFolders(folderOf(file));
    try {
        return foundation::replaceFile(file, pieces);
    } catch (const std::filesystem::filesystem_error& error) {
        failWith(Code::fileNotWritten, error);
    }
}

foundation::FileIdentity writePrivateFileAtomically(const std::filesystem::path& file,
                                                    const foundation::ContentsWriter& contents) {
    makeFolders(folderOf(file));
    try {
        return foundation::replaceFile(file, contents);
    } catch (const std::filesystem::filesystem_error& error) {
        failWith(Code::fileNotWritten, error);
    }
}

PreparedReplacement preparePrivateFile(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    makeFolders(folderOf(file));
    try {
        return foundation::prepareReplacement(file, pieces);
    } catch (const std::filesystem::filesystem_error& error) {
        failWith(Code::fileNotWritten, error);
    }
}

void commitPrivateFiles(std::vector<PreparedReplacement> files, const std::vector<std::filesystem::path>& otherFolders) {
    try {
        foundation::commitReplacements(std::move(files), otherFolders);
    } catch (const std::filesystem::filesystem_error& error) {
        failWith(Code::fileNotWritten, error);
    }
}

PrivateFileLock::PrivateFileLock(const std::filesystem::path& lockFile) {
    makeFolders(folderOf(lockFile));
    // Each object opens the file anew, so flock also excludes two objects in one process; a thread
    // that locks the same file twice waits for itself forever.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd_ < 0) failWith(Code::fileNotLocked);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here, after saving errno, which close may change.
            const int error = errno;
            ::close(fd_);
            failWith(Code::fileNotLocked, error);
        }
    }
}

// Closing the descriptor releases the lock; the lock file itself stays on disk.
PrivateFileLock::~PrivateFileLock() { ::close(fd_); }

}  // namespace platform::security
