#include "Platform/Foundation/ApplicationData.h"

#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Hex.h"
#include "Platform/Foundation/PercentEncoding.h"

#include <openssl/sha.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace platform::foundation {

namespace {

// Folder names keep letters, digits, "-", "_" and "."; "~" is left out on purpose (see safeFolderName).
constexpr auto kFolderNameCharacters = PercentEncodingSet::alphanumericsAnd("-_.");
constexpr std::size_t kMaxEscapedNameLength = 180;
constexpr mode_t kFolderMode = 0700;

std::mutex rootMutex;

// The root set by setRoot, guarded by rootMutex. Never destroyed: threads still running while the process
// exits find their files under it (never under the default root).
std::optional<std::filesystem::path>& rootOverride() {
    static auto* root = new std::optional<std::filesystem::path>();
    return *root;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::filesystem::path defaultRoot() {
    if (auto root = environment("TESSALINE_DATA_ROOT")) return *root;
    std::filesystem::path dataHome;
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        dataHome = *xdg;
    } else if (auto home = environment("HOME")) {
        dataHome = std::filesystem::path(*home) / ".local" / "share";
    } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        dataHome = std::filesystem::path(entry->pw_dir) / ".local" / "share";
    } else {
        throw std::runtime_error("no home folder for the application data");
    }
    return dataHome / "tessaline-runtime";
}

// Held while folders are made, so that a call that finds a folder another call just made returns only once
// that folder is durable in its parent.
std::mutex folderCreationMutex;

// The folders this process made or found and flushed into their parents; guarded by folderCreationMutex.
// Never destroyed: threads still making folders while the process exits find it.
std::set<std::filesystem::path>& durableFolders() {
    static auto* folders = new std::set<std::filesystem::path>();
    return *folders;
}

[[noreturn]] void throwFolderError(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Flushes the parent of `folder`, which was just made in it, so that the new name survives a power loss.
// REQUIRES: folderCreationMutex is held.
void flushParent(FileCalls& calls, const std::filesystem::path& folder) {
    auto parent = folder.parent_path();
    if (parent.empty()) parent = ".";
    if (calls.flushFolder(parent) != 0) throwFolderError("cannot flush a folder", parent, errno);
    durableFolders().insert(folder);
}

// The same for `folder`, found there, once in the process: a process that made it and died before its
// flush left a name a power loss can still take. One that dies while making a chain of folders leaves at
// most the last one it made unflushed, so the nearest folder found is the only one that may need it.
// REQUIRES: folderCreationMutex is held.
void flushParentOnce(FileCalls& calls, const std::filesystem::path& folder) {
    if (!folder.has_relative_path() || durableFolders().contains(folder)) return;
    flushParent(calls, folder);
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return hexEncoded(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest), HexLetters::upper);
}

}  // namespace

void ApplicationData::createPrivateFolder(const std::filesystem::path& folder) {
    // A trailing separator names the same folder; without it, parent_path() is the folder's parent.
    auto target = folder;
    while (!target.has_filename() && target.has_relative_path()) target = target.parent_path();
    if (target.empty()) return;
    auto& calls = FileCalls::current();
    std::lock_guard lock(folderCreationMutex);
    // Up to the nearest folder that exists (or is made here), noting the missing ones on the way.
    std::vector<std::filesystem::path> missing;
    for (auto path = target;; path = path.parent_path()) {
        if (calls.makeFolder(path, kFolderMode) == 0) {
            if (path.has_parent_path()) flushParentOnce(calls, path.parent_path());
            flushParent(calls, path);
            break;
        }
        const int error = errno;
        if (error == ENOENT && path.has_relative_path() && path.has_parent_path()) {
            missing.push_back(path);
            continue;
        }
        if (error == EEXIST && std::filesystem::is_directory(path)) {
            flushParentOnce(calls, path);
            break;
        }
        throwFolderError("cannot create folder", path, error);
    }
    // Then down again, each new folder's parent flushed after its mkdir.
    for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
        if (calls.makeFolder(*path, kFolderMode) != 0) throwFolderError("cannot create folder", *path, errno);
        flushParent(calls, *path);
    }
}

std::filesystem::path ApplicationData::root() {
    auto root = rootPath();
    createPrivateFolder(root);
    return root;
}

std::filesystem::path ApplicationData::rootPath() {
    std::lock_guard lock(rootMutex);
    const auto& root = rootOverride();
    return root ? *root : defaultRoot();
}

void ApplicationData::setRoot(std::filesystem::path root) {
    std::lock_guard lock(rootMutex);
    if (root.empty()) {
        rootOverride().reset();
    } else {
        rootOverride() = std::move(root);
    }
}

std::string ApplicationData::safeFolderName(std::string_view userKey) {
    if (userKey.empty()) throw std::invalid_argument("empty user key");
    std::string name = percentEncode(userKey, kFolderNameCharacters);
    // A leading "." would hide the folder, or name "." or "..".
    if (name.starts_with('.')) name.replace(0, 1, "%2E");
    // "~" never appears in an escaped name, so a shortened name cannot equal another key's full name.
    if (name.size() > kMaxEscapedNameLength) name = name.substr(0, 64) + "~" + sha256Hex(userKey);
    return name;
}

std::filesystem::path ApplicationData::userFolder(std::string_view userKey) {
    // createPrivateFolder makes the root and "users" on the way, each with mode 0700.
    auto folder = userFolderPath(rootPath(), userKey);
    createPrivateFolder(folder);
    return folder;
}

std::filesystem::path ApplicationData::userFolderPath(const std::filesystem::path& root, std::string_view userKey) {
    return root / "users" / safeFolderName(userKey);
}

}  // namespace platform::foundation
