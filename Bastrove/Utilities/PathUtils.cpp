#include "Bastrove/Utilities/PathUtils.h"

#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Foundation/ApplicationData.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>

namespace bastrove {

namespace {

namespace fs = std::filesystem;

void makePrivateFolder(const fs::path& folder) {
    platform::foundation::ApplicationData::createPrivateFolder(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

// The marker is empty, but made 0600 like everything else under the data root.
void markExcludedFromBackup(const fs::path& folder) {
    const auto marker = folder / PathUtils::kExcludedFromBackupMarker;
    if (fs::exists(marker)) return;
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw fs::filesystem_error("cannot mark the folder", marker, std::error_code(errno, std::generic_category()));
    ::close(fd);
}

// `id` with only "%" and "/" escaped: every other byte stays as it is, so the folder name (escaped
// again as a whole by ApplicationData) is today's for ids that hold neither.
std::string escapeSeparator(const std::string& id) {
    std::string escaped;
    for (char c : id) {
        switch (c) {
            case '%': escaped += "%25"; break;
            case '/': escaped += "%2F"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// The key of the user's folder: each id escaped on its own, then joined by "/", so two (org, user) pairs
// never share a key.
std::string userKey(const std::string& orgId, const std::string& userId) {
    return escapeSeparator(orgId) + "/" + escapeSeparator(userId);
}

}  // namespace

PathUtils::PathUtils() : PathUtils(outside::quorvanesdk::QVUserAccountManager::shared()) {}

PathUtils::PathUtils(const outside::quorvanesdk::QVUserAccountManager& uam) : uam_(uam) {}

std::optional<std::string> PathUtils::vsdkDatabaseDirectoryForCurrentUser() const {
    const auto account = uam_.currentUser();
    if (!account || account->orgId().empty() || account->userId().empty()) return std::nullopt;
    try {
        const auto library =
            platform::foundation::ApplicationData::userFolder(userKey(account->orgId(), account->userId())) / "Library";
        makePrivateFolder(library);
        const auto database = library / "vsdk_db";
        makePrivateFolder(database);
        markExcludedFromBackup(database);
        return database.string();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace bastrove
