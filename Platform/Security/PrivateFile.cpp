#include "Platform/Security/PrivateFile.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileDescriptor.h"
#include "Platform/Security/SecurityError.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::security {

namespace {

constexpr mode_t kFileMode = 0600;

[[noreturn]] void unavailable() { throw SecurityError(SecurityError::Code::keyStoreUnavailable); }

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

}  // namespace

std::optional<std::string> readPrivateFile(const std::filesystem::path& file) {
    foundation::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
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

void writePrivateFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    writePrivateFileAtomically(file, std::span<const std::string_view>(&contents, 1));
}

void writePrivateFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    makeFolders(folderOf(file));
    try {
        foundation::replaceFile(file, pieces);
    } catch (const std::filesystem::filesystem_error&) {
        unavailable();
    }
}

PreparedReplacement preparePrivateFile(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    makeFolders(folderOf(file));
    try {
        return foundation::prepareReplacement(file, pieces);
    } catch (const std::filesystem::filesystem_error&) {
        unavailable();
    }
}

void commitPrivateFiles(std::vector<PreparedReplacement> files, const std::vector<std::filesystem::path>& otherFolders) {
    try {
        foundation::commitReplacements(std::move(files), otherFolders);
    } catch (const std::filesystem::filesystem_error&) {
        unavailable();
    }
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
