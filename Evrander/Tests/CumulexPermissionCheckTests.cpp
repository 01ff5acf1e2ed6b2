/*
 * Checks how permissions are requested and which raw statuses count as granted. `checkPermissions`
 * reads the statuses through an injected reader, prompts when one is not granted, waits for the
 * prompt's completion and reads again. The prompts here write to the same `FakeStatuses` that the
 * reader looks at, so the second reading shows their answer, and counters tell which prompt ran.
 * The last test uses `DeviceAuthorization` instead of the fakes.
 */
#include "Evrander/CumulexNativeService.h"
#include "Evrander/DeviceAuthorization.h"
#include "Platform/Foundation/ApplicationData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace evrander {
namespace {

// Statuses a test controls, read through the authStatusCheckFunction argument.
class FakeStatuses {
public:
    void set(PermissionType type, int status) {
        std::lock_guard guard(mutex_);
        statuses_[type] = status;
    }
    AuthStatusCheckFunction reader() {
        // Captures `this`, so the returned function must not outlive the object it reads.
        return [this](const std::vector<PermissionType>& types) {
            std::lock_guard guard(mutex_);
            std::map<PermissionType, int> result;
            // A type that was never set reads as 0 and still gets an entry in the result. Testing
            // with `contains` first keeps the lookup from inserting it into `statuses_`.
            for (auto type : types) result[type] = statuses_.contains(type) ? statuses_[type] : 0;
            return result;
        };
    }

private:
    // Needed because a prompt's own thread writes the statuses that `checkPermissions` reads.
    std::mutex mutex_;
    std::map<PermissionType, int> statuses_;
};

TEST(PermissionTypeTest, RawValuesRoundTrip) {
    EXPECT_EQ(rawValue(PermissionType::photoLibrary), "photoLibrary");
    EXPECT_EQ(permissionTypeFromRawValue("calendarEvents"), PermissionType::calendarEvents);
    // Raw values start in lower case, like "photoLibrary", so a capitalised name finds no type.
    EXPECT_FALSE(permissionTypeFromRawValue("Camera"));
}

TEST(PermissionCheckResultTest, GrantedStatusesPerCapability) {
    struct Case {
        PermissionType type;
        int status;
        bool granted;
    };
    // What a status means depends on the type: 4 counts as granted for location and photoLibrary
    // but not for calendarEvents or contacts.
    const Case cases[] = {
        {PermissionType::location, 4, true},        {PermissionType::photoLibrary, 4, true},
        {PermissionType::calendarEvents, 4, false}, {PermissionType::contacts, 4, false},
        {PermissionType::camera, 3, true},          {PermissionType::camera, 0, false},
        {PermissionType::location, 2, false},       {PermissionType::photoLibrary, 1, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(PermissionCheckResult({{test.type, test.status}}).areAllPermissionsGranted(), test.granted)
            << rawValue(test.type) << " " << test.status;
    }
    // With nothing requested nothing is refused, so the empty result counts as granted. Below,
    // contacts at 2 is enough to refuse the whole, although camera at 3 is granted.
    EXPECT_TRUE(PermissionCheckResult({}).areAllPermissionsGranted());
    EXPECT_FALSE(
        PermissionCheckResult({{PermissionType::camera, 3}, {PermissionType::contacts, 2}}).areAllPermissionsGranted());
}

class CheckPermissionsTest : public ::testing::Test {
protected:
    // The timeout is static, so the 20 milliseconds set by one test would otherwise cut short the
    // prompts of later ones.
    void TearDown() override { CumulexNativeService::setPermissionPromptTimeout(std::chrono::minutes(5)); }

    // Builds a prompt that counts its call and then, from another thread, gives each requested
    // type the status `answer` and completes. An empty `answer` completes without changing a
    // status.
    PermissionCheckFunction prompt(std::atomic<int>& calls, std::optional<int> answer) {
        return [this, &calls, answer](const std::vector<PermissionType>& types, const std::optional<std::string>&,
                                      std::function<void()> done) {
            // Counted before the answering thread starts, so the count is already settled when
            // `done` releases the caller.
            calls++;
            // Copies `types`, because the thread may still run after the call that owns the
            // referenced list has returned.
            std::thread([this, types, answer, done] {
                if (answer) {
                    // Must come before `done()`, which lets the waiting caller read the statuses
                    // again.
                    for (auto type : types) statuses.set(type, *answer);
                }
                done();
                done();  // a second call is ignored
            }).detach();
        };
    }

    FakeStatuses statuses;
    std::atomic<int> defaultCalls{0};
    std::atomic<int> hostCalls{0};
};

TEST_F(CheckPermissionsTest, GrantedOrEmptyListReturnsWithoutPrompting) {
    statuses.set(PermissionType::camera, 3);
    // Neither list leaves anything to ask for: the first is empty, and camera already stands at 3.
    for (const auto& types : {std::vector<PermissionType>{}, std::vector<PermissionType>{PermissionType::camera}}) {
        auto result =
            CumulexNativeService::checkPermissions(types, "why", prompt(defaultCalls, 3), nullptr, statuses.reader());
        EXPECT_TRUE(result.areAllPermissionsGranted());
    }
    EXPECT_EQ(defaultCalls, 0);
}

TEST_F(CheckPermissionsTest, PromptsOnceAndReturnsTheStatusReadAfterIt) {
    // Camera is unset and first reads as 0, which leads to the prompt. The 3 in the result can
    // only come from a reading made after the prompt wrote it.
    auto result = CumulexNativeService::checkPermissions({PermissionType::camera}, std::nullopt,
                                                         prompt(defaultCalls, 3), nullptr, statuses.reader());
    EXPECT_EQ(defaultCalls, 1);
    EXPECT_EQ(result.permissionStatus(), (std::map<PermissionType, int>{{PermissionType::camera, 3}}));
}

TEST_F(CheckPermissionsTest, HostPromptReplacesThePluginsOwnAndADeclineIsNotGranted) {
    // The two prompts give different answers, 3 and 2, so a granted result would also reveal that
    // the wrong one had run.
    auto result = CumulexNativeService::checkPermissions({PermissionType::contacts}, "why", prompt(defaultCalls, 3),
                                                         prompt(hostCalls, 2), statuses.reader());
    EXPECT_EQ(defaultCalls, 0);
    EXPECT_EQ(hostCalls, 1);
    EXPECT_FALSE(result.areAllPermissionsGranted());
}

TEST_F(CheckPermissionsTest, PromptThatNeverAnswersEndsAsNotGranted) {
    // The prompt below never calls its completion, so the call lasts for this whole timeout;
    // camera still reads 0 afterwards.
    CumulexNativeService::setPermissionPromptTimeout(std::chrono::milliseconds(20));
    auto result = CumulexNativeService::checkPermissions(
        {PermissionType::camera}, std::nullopt, [](auto&, auto&, auto) {}, nullptr, statuses.reader());
    EXPECT_FALSE(result.areAllPermissionsGranted());
}

TEST(GetPermissionStatusTest, ReadsDeviceStatusesAndKeepsOneEntryPerType) {
    auto root = std::filesystem::temp_directory_path() / "evrander-permission-status";
    // Set before any status is written, so that whatever is stored under the application data root
    // goes to the temporary folder removed at the end.
    platform::foundation::ApplicationData::setRoot(root);
    DeviceAuthorization::setStatus(PermissionType::camera, 3);
    DeviceAuthorization::setStatus(PermissionType::location, 4);
    // Four requests give three entries: the repeated camera collapses into one, and contacts,
    // which was not set, reads as 0.
    auto statuses = CumulexNativeService::getPermissionStatus(
        {PermissionType::camera, PermissionType::location, PermissionType::camera, PermissionType::contacts});
    EXPECT_EQ(statuses,
              (std::map<PermissionType, int>{
                  {PermissionType::camera, 3}, {PermissionType::contacts, 0}, {PermissionType::location, 4}}));
    EXPECT_TRUE(CumulexNativeService::getPermissionStatus({}).empty());
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace evrander
