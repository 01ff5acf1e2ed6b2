/*
 * Checks how PlatformUserAccountManager describes the signed-in account and what a logout does, in
 * which order. Each case has its own QVUserAccountManager, with an account signed in or not. For
 * logouts, LogoutRecorder merges log entries, the programmatic-logout post and the SDK's user
 * change into one list of events. It has to be created after the sign-in and before the logout,
 * and read through finish().
 */
#include "Bastrove/Tests/AccountFixtures.h"
#include "Bastrove/User/PlatformUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bastrove {
namespace {

using outside::quorvanesdk::QVIdentityData;
using outside::quorvanesdk::QVSDKLogger;
using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::NotificationCenter;
using testing::makeAccount;

// In order: community id, user name, display name, first name.
const QVIdentityData kFullIdentity{"0DB1", "ada@example.test", "Ada Lovelace", "Ada"};

TEST(PlatformUserAccountManagerTest, CurrentUserCarriesTheAccountsIdsAndNames) {
    struct Case {
        const char* name;
        std::string userId, orgId;
        QVIdentityData identity;
        bool signedIn;
        bool expectUser;
    };
    // A missing community id or first name still gives a user; an empty user id, org id, user name
    // or display name gives none.
    const std::vector<Case> cases{
        {"full", "005A", "00DA", kFullIdentity, true, true},
        {"no community or first name", "005A", "00DA", {std::nullopt, "ada", "Ada L", std::nullopt}, true, true},
        {"nobody signed in", "005A", "00DA", kFullIdentity, false, false},
        {"no user id", "", "00DA", kFullIdentity, true, false},
        {"no org id", "005A", "", kFullIdentity, true, false},
        {"no user name", "005A", "00DA", {"0DB1", "", "Ada Lovelace", "Ada"}, true, false},
        {"no display name", "005A", "00DA", {"0DB1", "ada", "", "Ada"}, true, false},
    };
    for (const auto& c : cases) {
        QVUserAccountManager uam;
        auto account = makeAccount(c.userId, c.orgId, c.identity);
        if (c.signedIn) uam.setCurrentUser(account);
        const auto user = PlatformUserAccountManager(uam).z1CurrentUser();
        // Fatal on a mismatch, so the code below never reads a user that is unexpectedly absent.
        ASSERT_EQ(user.has_value(), c.expectUser) << c.name;
        if (!user) continue;
        // Compares shared pointers: the user must hold the very account object that was signed in,
        // not an equal copy.
        EXPECT_EQ(user->basekitUserAccount, account) << c.name;
        EXPECT_EQ(user->userId, c.userId) << c.name;
        EXPECT_EQ(user->organizationId, c.orgId) << c.name;
        EXPECT_EQ(user->communityId, c.identity.communityId) << c.name;
        EXPECT_EQ(user->userName, c.identity.userName) << c.name;
        EXPECT_EQ(user->displayName, c.identity.displayName) << c.name;
        EXPECT_EQ(user->firstName, c.identity.firstName) << c.name;
    }
}

// Records, in order, the audit line, the programmatic-logout notification and the SDK's user change.
class LogoutRecorder {
public:
    // The logger is shared by component and outlives a case, so it is cleared first; otherwise
    // lines of an earlier case would show up as events of this one.
    explicit LogoutRecorder(const QVUserAccountManager& uam) {
        logger_->clear();
        auto& center = NotificationCenter::defaultCenter();
        tokens_.push_back(center.addObserver(PlatformUserAccountManager::kProgrammaticLogoutNotification,
                                             [this](const platform::foundation::Notification& notification) {
                                                 // Log lines come without a callback, so they are
                                                 // looked for whenever a notification arrives. Doing
                                                 // it before the push puts a line already written
                                                 // ahead of the post; a line written after the post
                                                 // would land behind it, and the order check would
                                                 // fail.
                                                 noteLineIfWritten();
                                                 events.push_back("post " + notification.userInfo.dump());
                                             }));
        // Tied to `uam`, unlike the observer above, so that a user change of another manager is
        // not recorded.
        tokens_.push_back(center.addObserver(
            QVUserAccountManager::kCurrentUserDidChangeNotification,
            [this](const platform::foundation::Notification&) {
                noteLineIfWritten();
                events.push_back("user change");
            },
            &uam));
    }
    // The callbacks hold `this`, so they must be gone from the default center before the recorder
    // is.
    ~LogoutRecorder() {
        for (auto token : tokens_) NotificationCenter::defaultCenter().removeObserver(token);
    }
    // A copy would share the tokens and remove the original's observers when destroyed, while the
    // callbacks would still write to the original.
    LogoutRecorder(const LogoutRecorder&) = delete;
    LogoutRecorder& operator=(const LogoutRecorder&) = delete;

    // Picks up a line that no notification followed, as when "UserInitiatedLogout" is given with
    // nobody signed in. Reading `events` directly would miss it.
    std::vector<std::string> finish() {
        noteLineIfWritten();
        return events;
    }

    std::vector<std::string> events;

private:
    // Rescans the whole log and skips messages already noted. Lines are told apart by their text
    // alone, so the same message written twice gives one event.
    void noteLineIfWritten() {
        for (const auto& entry : logger_->entries()) {
            if (std::find(lines_.begin(), lines_.end(), entry.message) != lines_.end()) continue;
            lines_.push_back(entry.message);
            events.push_back(std::string(entry.level == QVSDKLogger::Level::info ? "info " : "other ") + entry.message);
        }
    }

    // Set before the constructor's body runs, which already uses it.
    std::shared_ptr<QVSDKLogger> logger_ = QVSDKLogger::shared(PlatformUserAccountManager::kLoggerComponent);
    std::vector<std::string> lines_;
    std::vector<NotificationCenter::Token> tokens_;
};

TEST(PlatformUserAccountManagerTest, LogoutWritesTheAuditLineThenPostsThenLogsOut) {
    struct Case {
        std::string reason;
        bool signedIn;
        bool giveUser;  // the first form with the user, else the second form
        std::vector<std::string> events;
    };
    const std::string line = "info [AuditLogout] - Logged out due to: '";
    // Only the exact reason "UserInitiatedLogout" goes without a post; "User Initiated" is posted
    // like other reasons. With nobody signed in the line and the post still come, but no user
    // change follows.
    const std::vector<Case> cases{
        {"Session expired",
         true,
         true,
         {line + "Session expired'.", R"(post {"reason":"Session expired"})", "user change"}},
        {"Session expired",
         true,
         false,
         {line + "Session expired'.", R"(post {"reason":"Session expired"})", "user change"}},
        {"UserInitiatedLogout", true, true, {line + "UserInitiatedLogout'.", "user change"}},
        {"UserInitiatedLogout", true, false, {line + "UserInitiatedLogout'.", "user change"}},
        {"User Initiated",
         true,
         false,
         {line + "User Initiated'.", R"(post {"reason":"User Initiated"})", "user change"}},
        {"Session expired", false, false, {line + "Session expired'.", R"(post {"reason":"Session expired"})"}},
        {"UserInitiatedLogout", false, false, {line + "UserInitiatedLogout'."}},
    };
    for (const auto& c : cases) {
        QVUserAccountManager uam;
        auto account = makeAccount("005A", "00DA", kFullIdentity);
        if (c.signedIn) uam.setCurrentUser(account);
        PlatformUserAccountManager manager(uam);
        // Read before the logout, which leaves no current user. It is empty in the cases with
        // nobody signed in, so `giveUser` may be true only together with `signedIn`: the call
        // below dereferences it unchecked.
        const auto user = manager.z1CurrentUser();
        // Created after setCurrentUser, so the sign-in is not recorded as a user change.
        LogoutRecorder recorder(uam);
        if (c.giveUser) {
            manager.logout(*user, c.reason);
        } else {
            manager.logout(c.reason);
        }
        EXPECT_EQ(recorder.finish(), c.events) << c.reason << " signed in " << c.signedIn;
        EXPECT_FALSE(uam.currentUser()) << c.reason;
    }
}

TEST(PlatformUserAccountManagerTest, LoggingOutAnotherAccountLeavesTheSignedInOne) {
    QVUserAccountManager uam;
    auto signedIn = makeAccount("005A", "00DA", kFullIdentity);
    uam.setCurrentUser(signedIn);
    PlatformUserAccountManager manager(uam);
    Z1User other{makeAccount("005B", "00DA", kFullIdentity), "005B", "00DA", std::nullopt, "b", "B", std::nullopt};
    LogoutRecorder recorder(uam);
    manager.logout(other, std::string(PlatformUserAccountManager::userInitiatedLogoutReason));
    // The audit line is written for the other account too, but without a user change. There is no
    // post because the reason is the user-initiated one.
    EXPECT_EQ(recorder.finish(),
              std::vector<std::string>{"info [AuditLogout] - Logged out due to: 'UserInitiatedLogout'."});
    EXPECT_EQ(uam.currentUser(), signedIn);
}

}  // namespace
}  // namespace bastrove
