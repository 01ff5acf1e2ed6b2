#include "TestSupport/FullDisk.h"

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace testsupport::fulldisk {
namespace {

using Write = ssize_t (*)(int, const void*, size_t, off_t);

// Never destroyed: threads of the program may still write while it exits.
std::mutex& mutex() {
    static auto* instance = new std::mutex;
    return *instance;
}

std::optional<std::filesystem::path>& fullFolder() {
    static auto* instance = new std::optional<std::filesystem::path>;
    return *instance;
}

std::atomic<bool>& anyFull() {
    static std::atomic<bool> instance{false};
    return instance;
}

bool isUnder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Whether a write to `fd` is refused now.
bool refuses(int fd) {
    if (!anyFull()) return false;
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (error) return false;
    std::lock_guard lock(mutex());
    return fullFolder() && isUnder(path, *fullFolder());
}

Write next(const char* name) {
    auto* function = reinterpret_cast<Write>(dlsym(RTLD_NEXT, name));
    if (!function) std::abort();
    return function;
}

// `real`'s write, or ENOSPC when `fd` is under the full folder.
ssize_t writeUnlessFull(Write real, int fd, const void* buffer, size_t count, off_t offset) {
    if (refuses(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

}  // namespace

void fill(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex());
    fullFolder() = std::filesystem::weakly_canonical(folder);
    anyFull() = true;
}

void clear() {
    std::lock_guard lock(mutex());
    fullFolder().reset();
    anyFull() = false;
}

}  // namespace testsupport::fulldisk

// The program's own definitions come first in the symbol lookup of every library it loads; each calls
// the next definition (the C library's, or a sanitizer's in front of it) unless the file is under the
// full folder.
extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = testsupport::fulldisk::next("pwrite");
    return testsupport::fulldisk::writeUnlessFull(real, fd, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = testsupport::fulldisk::next("pwrite64");
    return testsupport::fulldisk::writeUnlessFull(real, fd, buffer, count, offset);
}
