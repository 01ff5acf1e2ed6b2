// A full disk under one folder, for tests of what a failed write says. A test program that links this
// library defines pwrite and pwrite64 itself: every such call in the process (SQLite's too, in whichever
// library it is built) goes to the C library's function, except that while a folder is full a write to a
// file under it fails with ENOSPC, as the kernel answers on a full file system.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <filesystem>

namespace testsupport::fulldisk {

// From now on, writes to files under `folder` fail with ENOSPC; replaces the folder set before.
void fill(const std::filesystem::path& folder);
// Writes succeed again everywhere.
void clear();

// Fills `folder` while it lives.
class Filled {
public:
    explicit Filled(const std::filesystem::path& folder) { fill(folder); }
    ~Filled() { clear(); }
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;
};

}  // namespace testsupport::fulldisk
