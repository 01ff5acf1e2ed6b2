#include "Platform/Foundation/ApplicationData.h"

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
#include <stdexcept>
#include <system_error>

namespace platform::foundation {

namespace {

// Folder names keep letters, digits, "-", "_" and "."; "~" is left out on purpose (see safeFolderName).
constexpr auto kFolderNameCharacters = PercentEncodingSet::alphanumericsAnd("-_.");
constexpr std::size_t kMaxEscapedNameLength = 180;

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

std::string sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return hexEncoded(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest), HexLetters::upper);
}

}  // namespace

void ApplicationData::createPrivateFolder(const std::filesystem::path& folder) {
    if (folder.empty() || ::mkdir(folder.c_str(), 0700) == 0) return;
    int error = errno;
    if (error == ENOENT && folder.parent_path() != folder) {
        createPrivateFolder(folder.parent_path());
        if (::mkdir(folder.c_str(), 0700) == 0) return;
        error = errno;
    }
    if (error == EEXIST && std::filesystem::is_directory(folder)) return;
    throw std::filesystem::filesystem_error("cannot create folder", folder, std::error_code(error, std::generic_category()));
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
