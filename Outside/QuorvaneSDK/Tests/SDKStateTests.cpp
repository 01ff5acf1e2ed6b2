/*
 * Covers the SDK's small state holders and helpers: the current user, HTTP method names,
 * reachability, device information, the key derived per account and scope, and the user agent
 * string. Several of these are process-wide, so the tests on the current user and the device
 * information put them back before they end.
 */
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVRestRequest.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"

#include <gtest/gtest.h>

namespace outside::quorvanesdk {
namespace {

using platform::foundation::URL;

TEST(QVUserAccountManagerTest, CurrentUserAndRefreshedTokenAreSeenEverywhere) {
    auto& manager = QVUserAccountManager::shared();
    auto credentials = std::make_shared<QVOAuthCredentials>(
        QVOAuthCredentials::Endpoints{URL::fromString("https://org.example.test/"), std::nullopt, std::nullopt,
                                      "vx.example.test", std::nullopt, std::nullopt},
        "first-token");
    manager.setCurrentUser(std::make_shared<QVUserAccount>("005A", "00DA", credentials));
    auto user = manager.currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId(), "005A");
    EXPECT_EQ(user->credentials()->instanceUrl()->host(), "org.example.test");
    // The account holds the same credentials object, so a refreshed token shows through a user
    // fetched earlier, without setting the user again.
    credentials->setAccessToken("second-token");
    EXPECT_EQ(user->credentials()->accessToken(), "second-token");
    manager.setCurrentUser(nullptr);
    EXPECT_FALSE(manager.currentUser());
    // An account cannot exist without credentials, so code that has one need not check
    // credentials() for null.
    EXPECT_THROW(QVUserAccount("005A", "00DA", nullptr), std::invalid_argument);
}

TEST(QVRestRequestTest, MethodFromHTTPName) {
    // Matching ignores case but needs the whole name: "post" and "Put" are found, "GETX" is not.
    // OPTIONS is a real HTTP method, yet gives no value because the SDK has no counterpart for it.
    const std::vector<std::pair<std::string, std::optional<QVRestMethod>>> cases{
        {"GET", QVRestMethod::GET},       {"post", QVRestMethod::POST}, {"Put", QVRestMethod::PUT},
        {"DELETE", QVRestMethod::DELETE}, {"head", QVRestMethod::HEAD}, {"PATCH", QVRestMethod::PATCH},
        {"OPTIONS", std::nullopt},        {"", std::nullopt},           {"GETX", std::nullopt}};
    for (const auto& [name, method] : cases) {
        EXPECT_EQ(QVRestRequest::qvRestMethodFromHTTPMethod(name), method) << name;
    }
}

TEST(QVSDKReachabilityTest, ReportsTheStatusTheHostSets) {
    auto reachability = QVSDKReachability::reachabilityForInternetConnection();
    // Repeated calls give the same object, and the status is set statically, so an instance
    // obtained before a change reports the new status.
    EXPECT_EQ(reachability, QVSDKReachability::reachabilityForInternetConnection());
    for (auto status : {QVSDKNetworkStatus::notReachable, QVSDKNetworkStatus::reachableViaWWAN,
                        QVSDKNetworkStatus::reachableViaWiFi}) {
        QVSDKReachability::setCurrentStatus(status);
        EXPECT_EQ(reachability->currentReachabilityStatus(), status);
    }
    // The numeric values are fixed here: WiFi is 1 and WWAN is 2, which is not the order used in
    // the loop above.
    EXPECT_EQ(static_cast<int>(QVSDKNetworkStatus::notReachable), 0);
    EXPECT_EQ(static_cast<int>(QVSDKNetworkStatus::reachableViaWiFi), 1);
    EXPECT_EQ(static_cast<int>(QVSDKNetworkStatus::reachableViaWWAN), 2);
}

TEST(QVDeviceInfoTest, ValuesCanBeReplacedAndReset) {
    // Kept to compare after the reset, since the value depends on the machine running the test.
    const auto machine = QVDeviceInfo::platform();
    EXPECT_TRUE(machine.has_value());
    // Setting no value is different from resetting: platform() then reports nothing instead of
    // falling back to the machine's value.
    QVDeviceInfo::setPlatform(std::nullopt);
    QVDeviceInfo::setModel("Tablet");
    QVDeviceInfo::setSystemVersion("17.2");
    EXPECT_FALSE(QVDeviceInfo::platform());
    EXPECT_EQ(QVDeviceInfo::model(), "Tablet");
    EXPECT_EQ(QVDeviceInfo::systemVersion(), "17.2");
    QVDeviceInfo::reset();
    EXPECT_EQ(QVDeviceInfo::platform(), machine);
    EXPECT_EQ(QVDeviceInfo::model(), "Linux");
}

TEST(QVKeyForUserAndScopeTest, StablePerAccountAndScopeAndAbsentWithoutIds) {
    // Empty endpoints and no token are enough, as these keys are compared by user id, organisation
    // id and scope alone.
    auto credentials = std::make_shared<QVOAuthCredentials>(QVOAuthCredentials::Endpoints{}, std::nullopt);
    auto account = [&](std::string user, std::string org) {
        return std::make_shared<QVUserAccount>(std::move(user), std::move(org), credentials);
    };
    const auto key = QVKeyForUserAndScope(account("005A", "00DA"), 2);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 64u);
    // The user id must not be readable in the 64-character key.
    EXPECT_EQ(key->find("005A"), std::string::npos);
    EXPECT_EQ(QVKeyForUserAndScope(account("005A", "00DA"), 2), key);
    // Each variant changes one thing, except the last, which moves a character between the ids:
    // "00DA" + "005A" and "00DA0" + "05A" both join to "00DA005A". Joining the ids without marking
    // the boundary would give two accounts one key.
    for (const auto& other : {QVKeyForUserAndScope(account("005A", "00DA"), 1),
                              QVKeyForUserAndScope(account("005B", "00DA"), 2),
                              QVKeyForUserAndScope(account("05A", "00DA0"), 2)}) {
        EXPECT_NE(other, key);
    }
    // A missing account or an empty id yields no key, so such accounts cannot end up sharing one.
    EXPECT_FALSE(QVKeyForUserAndScope(nullptr, 2));
    EXPECT_FALSE(QVKeyForUserAndScope(account("", "00DA"), 2));
    EXPECT_FALSE(QVKeyForUserAndScope(account("005A", ""), 2));
}

TEST(QVRestAPIUserAgentTest, NamesTheDeviceAndTheQualifier) {
    QVDeviceInfo::setPlatform("arm64");
    QVDeviceInfo::setModel("Tablet");
    QVDeviceInfo::setSystemVersion("17.2");
    // The order is model, platform, system version. An empty qualifier adds no trailing space, and
    // an absent platform becomes "unknown", which keeps the three fields in place.
    EXPECT_EQ(QVRestAPI::userAgentString(""), "QuorvaneSDK/1.0 (Tablet; arm64; 17.2)");
    EXPECT_EQ(QVRestAPI::userAgentString("Hybrid"), "QuorvaneSDK/1.0 (Tablet; arm64; 17.2) Hybrid");
    QVDeviceInfo::setPlatform(std::nullopt);
    EXPECT_EQ(QVRestAPI::userAgentString(""), "QuorvaneSDK/1.0 (Tablet; unknown; 17.2)");
    QVDeviceInfo::reset();
}

}  // namespace
}  // namespace outside::quorvanesdk
