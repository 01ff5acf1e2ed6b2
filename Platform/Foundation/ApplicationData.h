// The one folder under which the runtime keeps its data, and the per-user folders inside it.
//
// The root is $TESSALINE_DATA_ROOT when that is set; otherwise "tessaline-runtime" under
// $XDG_DATA_HOME (when absolute) or ~/.local/share. A host or a test may set another root. Folders this
// type creates are private to the user (mode 0700) and durable in their parents once made. Every folder
// under the root is made through `createPrivateFolder`.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT ApplicationData {
public:
    ApplicationData() = delete;

    // The root folder, created (mode 0700) when it does not exist yet. Throws
    // std::filesystem::filesystem_error when it cannot be created, std::runtime_error when no home
    // folder can be found for the default root.
    static std::filesystem::path root();
    // The path root() gives, without creating the folder. Throws as root() does for the default root.
    static std::filesystem::path rootPath();
    // Replaces the root for the rest of the process; an empty path restores the default.
    static void setRoot(std::filesystem::path root);

    // root/"users"/<safe name>, created (mode 0700) when missing. Different keys give different folders,
    // and no key can name a folder outside root/"users": bytes other than letters, digits, "-", "_" and
    // a "." that is not the first byte are written as "%XX"; a name that would grow past the file-name
    // limit is shortened and ends with "~" and the SHA-256 of the key.
    // REQUIRES: userKey is not empty (else throws std::invalid_argument).
    static std::filesystem::path userFolder(std::string_view userKey);
    // The path userFolder(userKey) gives under `root`, without creating anything.
    // REQUIRES: userKey is not empty (else throws std::invalid_argument).
    static std::filesystem::path userFolderPath(const std::filesystem::path& root, std::string_view userKey);

    // The folder name `userFolder` uses for `userKey`.
    static std::string safeFolderName(std::string_view userKey);

    // Creates `folder` and each missing folder on its way with mode 0700, so that none is ever visible to
    // others, not even for a moment, nor once the root is copied or moved; folders that exist keep their
    // mode. Each folder it makes is flushed into its parent (the parent's fsync after the mkdir) before it
    // returns: a power loss cannot take the folder's name, and with it what is saved inside. A folder found
    // made, the nearest one on the way that was there (a process that made it may have died before its
    // flush), has its parent flushed once in the process too. The mkdir and the flush go through
    // FileCalls::current(). Calls are serialised in the process, so a call that finds a folder another call
    // is making returns only once that folder is durable. Throws std::filesystem::filesystem_error when a
    // folder cannot be made or its parent cannot be flushed.
    static void createPrivateFolder(const std::filesystem::path& folder);
};

}  // namespace platform::foundation
