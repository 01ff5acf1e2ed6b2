/*
 * Moves its arguments into constant members and refuses a null credentials pointer, so a finished
 * account has credentials to dereference.
 */
#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <stdexcept>
#include <utility>

namespace outside::quorvanesdk {

QVUserAccount::QVUserAccount(std::string userId, std::string orgId, std::shared_ptr<QVOAuthCredentials> credentials,
                             QVIdentityData idData)
    : userId_(std::move(userId)),
      orgId_(std::move(orgId)),
      credentials_(std::move(credentials)),
      idData_(std::move(idData)) {
    // Tests the member, since the parameter is already moved from.
    if (!credentials_) throw std::invalid_argument("QVUserAccount needs credentials");
}

}  // namespace outside::quorvanesdk
