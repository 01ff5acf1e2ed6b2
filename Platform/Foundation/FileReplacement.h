// Replacing a file whole: the one way this runtime's stores write their files, and the cleanup of what an
// interrupted replacement leaves behind.
//
// `replaceFile` writes the new contents to a temporary file beside the target (mode 0600, named
// ".<target name>.tmp-XXXXXX" with six random letters and digits), flushes it to disk, renames it over the
// target and then flushes the folder: a crash or a power loss leaves the old contents or the new ones,
// never an empty or partial file, and once it returns the new contents are on disk. It answers the identity
// of the file it put in place (FileIdentity.h), read from its own descriptor after the rename.
//
// A batch of replacements does the same in two steps, so that many files are flushed side by side instead
// of one after another: `prepareReplacement` writes a file's temporary and leaves the target as it is, and
// `commitReplacements` flushes every temporary of the batch, renames each over its target and then
// flushes each folder once. Until the commit the targets keep their old contents; a crash before it leaves
// only temporaries, which `removeLeftoverTemporaries` removes.
//
// A temporary file is locked (flock) while its replacement runs, or is prepared, so
// `removeLeftoverTemporaries` removes only those whose writer is gone: a crash or a kill cut their
// replacement short. Files whose names do not have the temporaries' form are never touched.
//
// The contents are given whole, as pieces, or by a `ContentsWriter` that writes them as it makes them (a
// sealed entry, encrypted piece by piece, is never held whole).
//
// Every write, flush and rename goes through `FileCalls::current()`: the system's calls, unless a test put
// in calls of its own to see their order or to fail them. ApplicationData::createPrivateFolder makes its
// folders through them too.
//
// Thread safety: the functions may run on any thread; a PreparedReplacement belongs to one thread at a
// time; `ScopedFileCalls` is for a test's own thread while no replacement runs.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/FileIdentity.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace platform::foundation {

// The file-system calls that write a replacement, and whose order makes it, or a new folder, durable. Each
// returns 0 (writeFile: the bytes written), or -1 with errno set.
class PLATFORM_FOUNDATION_EXPORT FileCalls {
public:
    virtual ~FileCalls() = default;
    // mkdir(2) of `folder` with `mode`.
    virtual int makeFolder(const std::filesystem::path& folder, mode_t mode);
    // write(2) of `bytes` to `fd`, the open temporary file at `file`.
    virtual ssize_t writeFile(int fd, std::string_view bytes, const std::filesystem::path& file);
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

// Writes a replacement's contents: called once with `write`, which appends bytes to the temporary file and
// throws std::filesystem::filesystem_error when they cannot be written. Whatever it throws ends the
// replacement (the file unchanged, the temporary removed) and is thrown on to the replacement's caller.
using ContentsWriter = std::function<void(const std::function<void(std::string_view)>& write)>;

// Replaces `file` with the pieces written one after the other, as the header says, and returns the identity
// of the file it put in place. The folder must exist. Throws std::filesystem::filesystem_error when the
// temporary cannot be made, written, flushed or renamed (`file` is then unchanged and the temporary
// removed), or when the folder cannot be flushed or the new file's identity read (`file` then holds the new
// contents, which a power loss may still undo).
PLATFORM_FOUNDATION_EXPORT FileIdentity replaceFile(const std::filesystem::path& file,
                                                    std::span<const std::string_view> pieces);
PLATFORM_FOUNDATION_EXPORT FileIdentity replaceFile(const std::filesystem::path& file, std::string_view contents);
// The same with the contents that `contents` writes; what it throws, as ContentsWriter says.
PLATFORM_FOUNDATION_EXPORT FileIdentity replaceFile(const std::filesystem::path& file, const ContentsWriter& contents);

// A replacement whose temporary file is written, and held open and locked, but not yet renamed over its
// file. Dropped without a commit, it removes its temporary: the file keeps its old contents.
class PLATFORM_FOUNDATION_EXPORT PreparedReplacement {
public:
    PreparedReplacement(PreparedReplacement&& other) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&& other) noexcept;
    ~PreparedReplacement();
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;

    // The file it replaces.
    const std::filesystem::path& file() const { return file_; }
    // The temporary file that holds the new contents until the commit.
    const std::filesystem::path& temporaryFile() const { return temporary_; }

private:
    friend struct ReplacementSteps;
    PreparedReplacement(std::filesystem::path file, std::filesystem::path temporary, int fd);
    // Closes the temporary, and removes it unless it was renamed or left for a cleanup.
    void discard() noexcept;

    std::filesystem::path file_;
    std::filesystem::path temporary_;
    int fd_;
    bool removesTemporary_ = true;
};

// Writes the pieces one after the other to a new temporary file for `file` and starts their writeback;
// `file` is unchanged until the replacement is committed. The folder must exist. Throws
// std::filesystem::filesystem_error when the temporary cannot be made or written (none is then left).
PLATFORM_FOUNDATION_EXPORT PreparedReplacement prepareReplacement(const std::filesystem::path& file,
                                                                  std::span<const std::string_view> pieces);

// Puts `replacements` in place: flushes every temporary (side by side), then renames each over its file in
// the order given, then flushes, side by side and once each, the folders of those files and
// `otherFolders` (folders whose removals belong to the batch). A temporary that cannot be flushed or
// renamed is removed and its file keeps its old contents; the others are put in place all the same. Then
// throws std::filesystem::filesystem_error for the first call that failed, a folder's flush included.
PLATFORM_FOUNDATION_EXPORT void commitReplacements(std::vector<PreparedReplacement> replacements,
                                                   const std::vector<std::filesystem::path>& otherFolders = {});

// Whether `name` has the form of a replacement's temporary file name.
PLATFORM_FOUNDATION_EXPORT bool isReplacementTemporaryName(std::string_view name);

// Removes from `folder` (the current folder when empty) the temporary files of replacements whose writer
// is gone (see the header), and returns how many it removed. Never fails: a folder that cannot be read, or a file that cannot be
// removed, is left as it is.
PLATFORM_FOUNDATION_EXPORT std::size_t removeLeftoverTemporaries(const std::filesystem::path& folder) noexcept;

}  // namespace platform::foundation
