/*
 * Keeps one account as a sealed JSON file: save() encodes the account, seals the text and replaces
 * the file, and load() takes the same path backwards, ending in decode(). Both directions must
 * agree on the member names, the key label and the authenticated data, or what was saved no longer
 * loads. Nothing is cached in memory, so a load goes to the disk and to the key each time.
 * Exceptions thrown on the way are turned into false by save() and into null by load().
 */
#include "Outside/QuorvaneSDK/QVAccountStore.h"

#include "Outside/QuorvaneSDK/KeyGenerator.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/AESGCM.h"

#include <fstream>
#include <sstream>

namespace outside::quorvanesdk {

namespace fs = std::filesystem;
using platform::foundation::JSON;
using platform::foundation::URL;

namespace {

// Bound into the seal and checked again at opening, so save() and load() must pass the same text.
// Changing it makes the files sealed before it unreadable.
constexpr const char* kAuthenticatedData = "QVAccountStore/1";

// Writes an absent text as JSON null, which textOf() reads back as absent. An empty text stays an
// empty text, so the two remain distinct across a save and a load.
JSON optionalText(const std::optional<std::string>& text) { return text ? JSON(*text) : JSON(nullptr); }

std::optional<std::string> textOf(const JSON& object, const char* name) {
    if (!object.contains(name) || !object[name].is_string()) return std::nullopt;
    return object[name].get<std::string>();
}

// REQUIRES: the account has credentials. The member names here are the ones decode() looks for, so
// a change must be made in both.
JSON encode(const QVUserAccount& account) {
    const auto& credentials = *account.credentials();
    const auto& identity = account.idData();
    return JSON{{"userId", account.userId()},
                {"orgId", account.orgId()},
                {"instanceUrl", credentials.instanceUrl() ? JSON(credentials.instanceUrl()->absoluteString()) : JSON()},
                {"accessToken", optionalText(credentials.accessToken())},
                {"refreshToken", optionalText(credentials.refreshToken())},
                {"identity",
                 {{"communityId", optionalText(identity.communityId)},
                  {"userName", identity.userName},
                  {"displayName", identity.displayName},
                  {"firstName", optionalText(identity.firstName)},
                  {"email", identity.email},
                  {"pictureUrl", identity.pictureUrl ? JSON(identity.pictureUrl->absoluteString()) : JSON()}}}};
}

// Only the two ids and an identity object are required. For example
// {"userId":"u1","orgId":"o1","identity":{}} gives an account without tokens or instance URL,
// whose user name, display name and email are empty.
std::shared_ptr<QVUserAccount> decode(const JSON& stored) {
    const auto userId = textOf(stored, "userId");
    const auto orgId = textOf(stored, "orgId");
    if (!userId || !orgId || !stored.contains("identity") || !stored["identity"].is_object()) return nullptr;
    QVOAuthCredentials::Endpoints endpoints;
    if (const auto instance = textOf(stored, "instanceUrl")) endpoints.instanceUrl = URL::fromString(*instance);
    auto credentials = std::make_shared<QVOAuthCredentials>(endpoints, textOf(stored, "accessToken"));
    credentials->setRefreshToken(textOf(stored, "refreshToken"));
    const auto& kept = stored["identity"];
    QVIdentityData identity;
    identity.communityId = textOf(kept, "communityId");
    identity.userName = textOf(kept, "userName").value_or("");
    identity.displayName = textOf(kept, "displayName").value_or("");
    identity.firstName = textOf(kept, "firstName");
    identity.email = textOf(kept, "email").value_or("");
    if (const auto picture = textOf(kept, "pictureUrl")) identity.pictureUrl = URL::fromString(*picture);
    return std::make_shared<QVUserAccount>(*userId, *orgId, std::move(credentials), std::move(identity));
}

}  // namespace

fs::path QVAccountStore::file() {
    return platform::foundation::ApplicationData::root() / "Accounts" / "current.account";
}

bool QVAccountStore::save(const QVUserAccount& account) {
    try {
        // The save replaces the kept account whole: a key made now seals all that the file will hold.
        const auto key = KeyGenerator().symmetricKey(kKeyLabel, platform::security::KeyCreation::allowed);
        // Without a key the save ends before the file is touched, so the account kept earlier
        // stays.
        if (!key) return false;
        const auto sealed = platform::security::AESGCM::seal(encode(account).dump(), *key, kAuthenticatedData);
        const auto target = file();
        platform::foundation::ApplicationData::createPrivateFolder(target.parent_path());
        platform::foundation::replaceFile(target, sealed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<QVUserAccount> QVAccountStore::load() {
    try {
        platform::foundation::removeLeftoverTemporaries(file().parent_path());
        std::ifstream in(file(), std::ios::binary);
        // No file means no account is kept, which is answered before the key is asked for.
        if (!in) return nullptr;
        std::ostringstream sealed;
        sealed << in.rdbuf();
        // A key made here could not open a file sealed with another one, so a missing key ends the
        // load instead.
        const auto key = KeyGenerator().symmetricKey(kKeyLabel, platform::security::KeyCreation::notAllowed);
        if (!key) return nullptr;
        const auto plain = platform::security::AESGCM::open(sealed.str(), *key, kAuthenticatedData);
        const auto stored = platform::foundation::parseJSON(plain, true);
        return stored ? decode(*stored) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void QVAccountStore::remove() {
    std::error_code error;
    // The error_code overload does not throw when the delete fails, so the cleanup below still
    // runs. The key stays in place.
    fs::remove(file(), error);
    // A save a crash cut short may have left the account's credentials in a temporary file.
    platform::foundation::removeLeftoverTemporaries(file().parent_path());
}

}  // namespace outside::quorvanesdk
