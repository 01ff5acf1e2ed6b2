// Replacing a file whole: the one way this runtime's stores write their files, and the cleanup of what an
// interrupted replacement leaves behind.
//
// `replaceFile` writes the new contents to a temporary file beside the target (mode 0600, named
// ".<target name>.tmp-XXXXXX" with six random letters and digits), flushes it to disk, renames it over the
// target and then flushes the folder: a crash or a power loss leaves the old contents or the new ones,
// never an empty or partial file, and once it returns the new contents are on disk. With
// `Durability::deferred` both flushes are left to a later `flushReplacedFiles`, which flushes many files
// at once (every reader sees the whole new file at once all the same, but a power loss before that flush
// may leave it empty): only for writes that nothing depends on until that flush.
//
// A temporary file is locked (flock) while its replacement runs, so `removeLeftoverTemporaries` removes
// only those whose writer is gone: a crash or a kill cut their replacement short. Files whose names do not
// have the temporaries' form are never touched.
//
// Every flush and rename goes through `FileCalls::current()`: the system's calls, unless a test put in
// calls of its own to see their order.
//
// Thread safety: the functions may run on any thread; `ScopedFileCalls` is for a test's own thread while
// no replacement runs.
#pragma once

#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace platform::foundation {

// Whether a replacement is on disk when it returns (`immediate`), or once `flushReplacedFiles` flushed it.
enum class Durability { immediate, deferred };

// The file-system calls whose order makes a replacement durable. Each returns 0, or -1 with errno set.
class PLATFORM_FOUNDATION_EXPORT FileCalls {
public:
    virtual ~FileCalls() = default;
    // fsync(2) of `fd`, the open file at `file`.
    virtual int flushFile(int fd, const std::filesystem::path& file);
    // rename(2) of `from` over `to`.
    virtual int renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // fsync(2) of `folder`, opened for the purpose.
    virtual int flushFolder(const std::filesystem::path& folder);

    // The calls in use: the system's unless a ScopedFileCalls put others in place.
    static FileCalls& current();
};

// Puts `calls` in place of the current file calls for the whole process while it lives.
// REQUIRES: `calls` outlives this object; no replacement runs while it is made or ended.
class PLATFORM_FOUNDATION_EXPORT ScopedFileCalls {
public:
    explicit ScopedFileCalls(FileCalls& calls);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls&) = delete;
    ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

private:
    FileCalls* previous_;
};

// Replaces `file` with the pieces written one after the other, as the header says. The folder must exist.
// Throws std::filesystem::filesystem_error when the temporary cannot be made, written, flushed or renamed
// (`file` is then unchanged and the temporary removed), or when the folder cannot be flushed (`file` then
// holds the new contents, which a power loss may still undo).
PLATFORM_FOUNDATION_EXPORT void replaceFile(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                                            Durability durability = Durability::immediate);
PLATFORM_FOUNDATION_EXPORT void replaceFile(const std::filesystem::path& file, std::string_view contents,
                                            Durability durability = Durability::immediate);

// Flushes to disk each of `files` that exists, then the folder of each, so that deferred replacements of
// them are durable; the flushes run side by side. Returns false when a flush failed.
PLATFORM_FOUNDATION_EXPORT bool flushReplacedFiles(const std::vector<std::filesystem::path>& files);

// Whether `name` has the form of a replacement's temporary file name.
PLATFORM_FOUNDATION_EXPORT bool isReplacementTemporaryName(std::string_view name);

// Removes from `folder` (the current folder when empty) the temporary files of replacements whose writer
// is gone (see the header), and returns how many it removed. Never fails: a folder that cannot be read, or a file that cannot be
// removed, is left as it is.
PLATFORM_FOUNDATION_EXPORT std::size_t removeLeftoverTemporaries(const std::filesystem::path& folder) noexcept;

}  // namespace platform::foundation
