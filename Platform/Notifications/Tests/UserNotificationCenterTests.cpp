/*
 * Checks the rules for permission, delivery, badge and taps, each test on a centre of its own
 * rather than the process-wide one, so no state passes between tests. Completions run before the
 * call returns, so a test can read its captured locals straight afterwards, without waiting.
 */
#include "Platform/Notifications/NotificationError.h"
#include "Platform/Notifications/UserNotificationCenter.h"

#include <gtest/gtest.h>

namespace platform::notifications {
namespace {

NotificationRequest request(std::string identifier, std::optional<long> badge = std::nullopt) {
    NotificationContent content;
    content.title = "Title";
    content.body = "Body";
    content.userInfo = {{"key", "value"}};
    content.badge = badge;
    return NotificationRequest{std::move(identifier), content};
}

// Turns the completion's answer into a return value, null meaning accepted, and checks that the
// completion ran exactly once before add returned.
foundation::ErrorPtr addAndReport(UserNotificationCenter& center, const NotificationRequest& toAdd) {
    foundation::ErrorPtr reported;
    int calls = 0;
    center.add(toAdd, [&](foundation::ErrorPtr error) {
        reported = error;
        calls++;
    });
    EXPECT_EQ(calls, 1);
    return reported;
}

TEST(UserNotificationCenterTest, RefusesRequestsUntilAuthorised) {
    UserNotificationCenter center;
    auto error = addAndReport(center, request("A"));
    // Stops the test on null, because the next line dereferences the error.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(dynamic_cast<const NotificationError&>(*error).code(), NotificationError::Code::notAuthorized);
    EXPECT_TRUE(center.deliveredNotifications().empty());

    bool granted = false;
    center.requestAuthorization(UserNotificationCenter::kAlert | UserNotificationCenter::kBadge,
                                [&](bool answer, foundation::ErrorPtr) { granted = answer; });
    EXPECT_TRUE(granted);
    EXPECT_EQ(addAndReport(center, request("A")), nullptr);
    // The refused first attempt left nothing behind, so one entry is expected; the comparison
    // covers every field of the request.
    EXPECT_EQ(center.deliveredNotifications(), std::vector<NotificationRequest>{request("A")});
}

TEST(UserNotificationCenterTest, FirstAnswerToTheAuthorisationRequestStays) {
    UserNotificationCenter center;
    center.setAuthorizationAnswer(false);
    // This call settles the status as denied, even without a completion, so the answer changed on
    // the next line comes too late.
    center.requestAuthorization(UserNotificationCenter::kAlert, nullptr);
    center.setAuthorizationAnswer(true);
    // Starts as true, so the check for false also proves that the completion ran.
    bool granted = true;
    center.requestAuthorization(UserNotificationCenter::kAlert,
                                [&](bool answer, foundation::ErrorPtr) { granted = answer; });
    EXPECT_FALSE(granted);
    EXPECT_EQ(center.authorizationStatus(), UserNotificationCenter::AuthorizationStatus::denied);
}

TEST(UserNotificationCenterTest, DeliveredBadgeBecomesTheApplicationBadgeAndTapsReachTheHandler) {
    UserNotificationCenter center;
    center.requestAuthorization(UserNotificationCenter::kBadge, nullptr);
    // "A" carries no badge, so the 4 set here stays; "B" carries 5, which replaces it.
    center.setApplicationIconBadgeNumber(4);
    center.add(request("A"));
    EXPECT_EQ(center.applicationIconBadgeNumber(), 4);
    center.add(request("B", 5));
    EXPECT_EQ(center.applicationIconBadgeNumber(), 5);

    std::vector<std::string> tapped;
    // "B" is delivered, but without a handler the tap still returns false.
    EXPECT_FALSE(center.simulateTap("B"));
    center.setResponseHandler([&](const NotificationRequest& delivered) { tapped.push_back(delivered.identifier); });
    EXPECT_TRUE(center.simulateTap("B"));
    EXPECT_FALSE(center.simulateTap("missing"));
    EXPECT_EQ(tapped, std::vector<std::string>{"B"});

    center.removeAllDeliveredNotifications();
    EXPECT_TRUE(center.deliveredNotifications().empty());
}

TEST(UserNotificationCenterTest, RequestWithoutIdentifierIsRefused) {
    UserNotificationCenter center;
    // Authorised first, so the missing identifier is the only reason left for a refusal.
    center.requestAuthorization(UserNotificationCenter::kAlert, nullptr);
    auto error = addAndReport(center, request(""));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(dynamic_cast<const NotificationError&>(*error).code(), NotificationError::Code::invalidRequest);
}

}  // namespace
}  // namespace platform::notifications
