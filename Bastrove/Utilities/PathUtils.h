// Where the signed-in user's record-data files live: the "vsdk_db" folder under the "Library" folder of the
// user's folder in the application-data root.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/Export.h"

#include <optional>
#include <string>

namespace outside::quorvanesdk {
class QVUserAccountManager;
}

namespace bastrove {

class BASTROVE_EXPORT PathUtils {
public:
    // The name of the empty file that marks a folder as excluded from backup.
    static constexpr const char* kExcludedFromBackupMarker = ".nobackup";

    // Paths of the SDK's signed-in user (QVUserAccountManager::shared()).
    PathUtils();
    // Paths of `uam`'s signed-in user; `uam` must outlive this object.
    explicit PathUtils(const outside::quorvanesdk::QVUserAccountManager& uam);

    // The current user's "<user folder>/Library/vsdk_db", made (mode 0700, like every folder on the way) and
    // marked excluded from backup when missing. The user folder is ApplicationData::userFolder of
    // "<org id>/<user id>", each id with "%" and "/" escaped first (%25, %2F), so no two users share a
    // folder and ids cannot lead outside the root. Nothing when nobody is signed in, the org or user id
    // is empty, or the folder cannot be made.
    std::optional<std::string> vsdkDatabaseDirectoryForCurrentUser() const;

private:
    const outside::quorvanesdk::QVUserAccountManager& uam_;
};

}  // namespace bastrove
