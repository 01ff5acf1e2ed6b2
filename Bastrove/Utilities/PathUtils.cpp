#include "Bastrove/Utilities/PathUtils.h"

#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Foundation/ApplicationData.h"

#include <exception>
#include <filesystem>
#include <fstream>

namespace bastrove {

namespace {

namespace fs = std::filesystem;

void makePrivateFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

void markExcludedFromBackup(const fs::path& folder) {
    const auto marker = folder / PathUtils::kExcludedFromBackupMarker;
    if (fs::exists(marker)) return;
    std::ofstream file(marker);
    if (!file) throw fs::filesystem_error("cannot mark the folder", marker, std::make_error_code(std::errc::io_error));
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
