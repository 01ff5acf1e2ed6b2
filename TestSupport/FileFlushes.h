// How often the process has flushed each file to the disk. A test program that links this library
// defines fsync and fdatasync itself: every call in the process (SQLite's too, in whichever library it is
// built) goes to the C library's function through a recorder, so that a test can tell what was on the
// disk at a given point, such as a completion.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <filesystem>

namespace testsupport::fileflushes {

// Forgets what was recorded so far.
void reset();

// How many flushes of `path` were made since the last reset.
std::size_t count(const std::filesystem::path& path);

}  // namespace testsupport::fileflushes
