/*
 * Copies one account's identity, organisation and instance URL into published fields, so that
 * observers see the values of the last account passed in.
 */
#include "Tarvelle/Sources/Models/UserDetailsModel.h"

#include "Tarvelle/Sources/AppLogger.h"

namespace tarvelle {

namespace {

std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

void UserDetailsModel::updateDetails(const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user) {
    if (!user) {
        AppLogger::log("Could not obtain current user idData.", LogType::error, kLogType);
        return;
    }
    const auto& identity = user->idData();
    const auto& instanceUrl = user->credentials()->instanceUrl();
    username = identity.userName;
    email = identity.email;
    orgId = user->orgId();
    orgUrl = instanceUrl ? std::optional<std::string>(instanceUrl->absoluteString()) : std::nullopt;
    // Only the display name has empty text turned into none; user name and email are passed on as
    // the identity holds them.
    displayName = nonEmpty(identity.displayName);
    pictureUrl = identity.pictureUrl;
}

}  // namespace tarvelle
