#include "TestSupport/FileFlushes.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport::fileflushes {
namespace {

using Flush = int (*)(int);

std::mutex& mutex() {
    static std::mutex instance;
    return instance;
}

std::vector<std::filesystem::path>& log() {
    static std::vector<std::filesystem::path> instance;
    return instance;
}

void record(int fd) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (error) return;
    std::lock_guard lock(mutex());
    log().push_back(std::move(path));
}

Flush next(const char* name) {
    auto* function = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, name));
    if (!function) std::abort();
    return function;
}

}  // namespace

void reset() {
    std::lock_guard lock(mutex());
    log().clear();
}

std::size_t count(const std::filesystem::path& path) {
    const auto wanted = std::filesystem::weakly_canonical(path);
    std::lock_guard lock(mutex());
    return static_cast<std::size_t>(std::count(log().begin(), log().end(), wanted));
}

}  // namespace testsupport::fileflushes

// The program's own definitions come first in the symbol lookup of every library it loads; each calls
// the next definition (the C library's, or a sanitizer's in front of it) and records the file once it
// is flushed.
extern "C" int fsync(int fd) {
    static const auto real = testsupport::fileflushes::next("fsync");
    const int result = real(fd);
    if (result == 0) testsupport::fileflushes::record(fd);
    return result;
}

extern "C" int fdatasync(int fd) {
    static const auto real = testsupport::fileflushes::next("fdatasync");
    const int result = real(fd);
    if (result == 0) testsupport::fileflushes::record(fd);
    return result;
}
