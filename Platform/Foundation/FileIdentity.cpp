/*
 * Turns stat and fstat results into comparable identities through one shared conversion, so a path
 * and a descriptor of the same unchanged file compare equal.
 */
#include "Platform/Foundation/FileIdentity.h"

#include <sys/stat.h>

namespace platform::foundation {

namespace {

FileIdentity identityFrom(const struct stat& status) {
    const auto nanoseconds = [](const timespec& time) {
        // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
        // 2'000'000'005.
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim)};
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return identityFrom(status);
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return identityFrom(status);
}

}  // namespace platform::foundation
