// Files only their owner may read: the storage of the key store and of the encrypted stores and caches
// built on it.
//
// `readPrivateFile` reads a whole file; `writePrivateFileAtomically` replaces one without a moment in which
// it is missing, half written or readable by others, and makes it durable before it returns;
// `preparePrivateFile` and `commitPrivateFiles` do the same for a batch of files in two steps, so that
// their flushes run side by side (see foundation::prepareReplacement);
// `PrivateFileLock` holds an exclusive advisory lock (flock) on a lock file, which excludes other holders
// in this process and in others. Each failure is a SecurityError of its own code, with the system's reason
// as its cause.
//
// Thread safety: the functions may run on any thread; a lock object belongs to one thread.
#pragma once

#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Security/Export.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::security {

// The contents of `file`, or nothing when it does not exist. A file readable by group or others is
// narrowed to 0600 on the way. Throws SecurityError(fileUnreadable) when it cannot be read (or is not a
// regular file).
PLATFORM_SECURITY_EXPORT std::optional<std::string> readPrivateFile(const std::filesystem::path& file);

// Replaces `file` with `contents` as foundation::replaceFile does (a 0600 temporary file in the same
// folder, flushed to disk, renamed over `file`, the folder flushed), and returns the identity of the file
// it put in place. Missing folders are made with mode 0700, each durable in its parent. Throws
// SecurityError: folderNotMade, or fileNotWritten; `file` is then unchanged (or, when only the folder's
// flush or the identity's reading failed, holds the new contents).
PLATFORM_SECURITY_EXPORT foundation::FileIdentity writePrivateFileAtomically(const std::filesystem::path& file,
                                                                             std::string_view contents);
// The same with the contents given as pieces written one after the other, so that a caller whose
// contents are a prefix and a large text need not join them first.
PLATFORM_SECURITY_EXPORT foundation::FileIdentity writePrivateFileAtomically(const std::filesystem::path& file,
                                                                             std::span<const std::string_view> pieces);
// The same with the contents that `contents` writes as it makes them (foundation::ContentsWriter), so that
// contents made piece by piece are never held whole. What `contents` throws is thrown on as it is, with
// `file` unchanged.
PLATFORM_SECURITY_EXPORT foundation::FileIdentity writePrivateFileAtomically(
    const std::filesystem::path& file, const foundation::ContentsWriter& contents);

using foundation::PreparedReplacement;

// Writes the pieces to a new 0600 temporary file beside `file` for a later commitPrivateFiles, as
// foundation::prepareReplacement does; `file` keeps its contents until then. Missing folders are made
// with mode 0700, each durable in its parent. Throws SecurityError: folderNotMade, or fileNotWritten; no
// temporary is then left.
PLATFORM_SECURITY_EXPORT PreparedReplacement preparePrivateFile(const std::filesystem::path& file,
                                                                std::span<const std::string_view> pieces);

// Puts `files` in place as foundation::commitReplacements does: every temporary flushed, then each renamed
// over its file, then each folder, and each of `otherFolders`, flushed once. Throws
// SecurityError(fileNotWritten) when a call failed; the files whose temporary could not be flushed or
// renamed then keep their old contents, the others hold their new ones.
PLATFORM_SECURITY_EXPORT void commitPrivateFiles(std::vector<PreparedReplacement> files,
                                                 const std::vector<std::filesystem::path>& otherFolders = {});

class PLATFORM_SECURITY_EXPORT PrivateFileLock {
public:
    // Blocks until the exclusive lock on `lockFile` (made 0600, with missing folders 0700) is held.
    // Throws SecurityError: folderNotMade, or fileNotLocked when the lock file cannot be opened or locked.
    explicit PrivateFileLock(const std::filesystem::path& lockFile);
    ~PrivateFileLock();
    PrivateFileLock(const PrivateFileLock&) = delete;
    PrivateFileLock& operator=(const PrivateFileLock&) = delete;

private:
    int fd_;
};

}  // namespace platform::security
