/*
 * Finds entries whose permission bits reach beyond the owner, and swaps the process umask for the
 * lifetime of an object.
 */
#include "TestSupport/ContractDoubles/FileModes.h"

#include <sys/stat.h>

namespace testsupport {

namespace fs = std::filesystem;

std::vector<fs::path> entriesOpenToOthers(const fs::path& folder) {
    constexpr auto othersMay = fs::perms::group_all | fs::perms::others_all;
    std::vector<fs::path> open;
    auto check = [&](const fs::path& path) {
        // Reads the link itself, not its target.
        const auto status = fs::symlink_status(path);
        if (!fs::is_symlink(status) && (status.permissions() & othersMay) != fs::perms::none) open.push_back(path);
    };
    // The iterator does not yield the starting folder, so it is checked separately.
    check(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) check(entry.path());
    return open;
}

ScopedUmask::ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}

ScopedUmask::~ScopedUmask() { ::umask(previous_); }

}  // namespace testsupport
