// What tells one file from another that later took its name: its device and inode, and its size and times.
// A file replaced whole (FileReplacement.h) is a new file, so a replacement by anyone, a removal or a change
// in place gives the name another identity; an inode number reused after a removal still differs in its
// times. Each replacement answers the identity of the file it put in place, read from its own descriptor, so
// a writer that replaced it again at once is never taken for it.
//
// Thread safety: a value; the functions may run on any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include <sys/types.h>

namespace platform::foundation {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // ns since 1970
    std::int64_t changed = 0;   // ns since 1970, the status change
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `file` now (its link followed), or nothing when there is none to be read.
PLATFORM_FOUNDATION_EXPORT std::optional<FileIdentity> identityOf(const std::filesystem::path& file);
// The identity of the open file `fd`, or nothing when it cannot be read.
PLATFORM_FOUNDATION_EXPORT std::optional<FileIdentity> identityOf(int fd);

}  // namespace platform::foundation
