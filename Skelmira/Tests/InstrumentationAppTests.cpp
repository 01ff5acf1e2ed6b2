/*
 * Checks what InstrumentationApp reports to the observability provider and how it passes on the
 * provider's requests and store lookups. The values come from process-wide settings (main bundle,
 * device info, reachability, application data root), so each test sets the ones it needs before
 * asking the app, and the fixture gives it a private folder for files. Request forwarding is
 * checked with a delegate that records its input and answers at once.
 */
#include "Skelmira/InstrumentationApp.h"

#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace skelmira {
namespace {

using outside::observability::ConnectionType;
using outside::quorvanesdk::QVDeviceInfo;
using outside::quorvanesdk::QVSDKNetworkStatus;
using outside::quorvanesdk::QVSDKReachability;
using platform::foundation::ErrorPtr;
using platform::foundation::URL;

class InstrumentationAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep the folders of parallel runs and of different tests
        // apart.
        folder =
            std::filesystem::temp_directory_path() / ("skelmira-app-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    // Device info, reachability and the data root outlive the fixture, so they are put back here
    // for the next test. The data root is cleared before the folder it may point into is deleted.
    void TearDown() override {
        QVDeviceInfo::reset();
        QVSDKReachability::setCurrentStatus(QVSDKNetworkStatus::reachableViaWiFi);
        platform::foundation::ApplicationData::setRoot({});
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::shared_ptr<InstrumentationApp> app =
        std::make_shared<InstrumentationApp>(*URL::fromString("https://o11y.example.com/"));
};

class RecordingDelegate : public InstrumentationNetworkDelegate {
public:
    // Completes before returning, so a test can check the outcome straight after sendRequest
    // without waiting.
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     outside::observability::InstrumentationProvider::SendCompletion completion) override {
        urls.push_back(request.url().absoluteString());
        contexts.push_back(std::move(context));
        completion(std::string("sent"), std::nullopt, nullptr);
    }
    std::vector<std::string> urls;
    std::vector<std::shared_ptr<const outside::observability::InstrumentationContext>> contexts;
};

TEST_F(InstrumentationAppTest, FixedValuesAndVersionFromTheMainBundle) {
    EXPECT_EQ(app->appName(), "velmoramobileruntime/app");
    EXPECT_EQ(app->appExperience(), "OfflineApp");
    EXPECT_EQ(app->baseURL().absoluteString(), "https://o11y.example.com/");
    EXPECT_EQ(app->appPayload(), std::nullopt);

    // The version is the short version followed by the build number in parentheses: "2.4" and
    // "117" give "2.4(117)". A missing value, or one that is not a string such as the number 2,
    // counts as empty text and the parentheses stay, hence "(9)" and "()".
    struct Case {
        const char* info;
        const char* version;
    } cases[] = {
        {R"({"CFBundleShortVersionString": "2.4", "CFBundleVersion": "117"})", "2.4(117)"},
        {R"({"CFBundleShortVersionString": "2.4"})", "2.4()"},
        {R"({"CFBundleShortVersionString": 2, "CFBundleVersion": "9"})", "(9)"},
        {R"({})", "()"},
    };
    // A new directory per case gives each its own Info.json and makes setMain switch to a
    // different path every time.
    int index = 0;
    for (const auto& c : cases) {
        auto bundle = folder / ("bundle" + std::to_string(index++));
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "Info.json") << c.info;
        platform::foundation::Bundle::setMain(bundle);
        EXPECT_EQ(app->appVersion(), c.version) << c.info;
    }
}

TEST_F(InstrumentationAppTest, DeviceModelPrefersThePlatformIdentifier) {
    QVDeviceInfo::setModel("iPhone");
    QVDeviceInfo::setPlatform("iPhone15,2");
    EXPECT_EQ(app->deviceModel(), "iPhone15,2");
    // Clearing the platform leaves the model set above as the fallback, which shows that both
    // values were present when the platform won.
    QVDeviceInfo::setPlatform(std::nullopt);
    EXPECT_EQ(app->deviceModel(), "iPhone");
}

TEST_F(InstrumentationAppTest, ConnectionTypeFollowsReachability) {
    std::pair<QVSDKNetworkStatus, ConnectionType> cases[] = {
        {QVSDKNetworkStatus::reachableViaWiFi, ConnectionType::wifi},
        {QVSDKNetworkStatus::reachableViaWWAN, ConnectionType::cellular},
        {QVSDKNetworkStatus::notReachable, ConnectionType::none},
    };
    for (auto [status, expected] : cases) {
        QVSDKReachability::setCurrentStatus(status);
        EXPECT_EQ(app->connectionType(), expected) << static_cast<int>(status);
    }
    // Pins the raw values too, so reordering the enumerators fails here even though the mapping
    // above would still pass.
    EXPECT_EQ(static_cast<int>(ConnectionType::wifi), 1);
    EXPECT_EQ(static_cast<int>(ConnectionType::cellular), 0);
    EXPECT_EQ(static_cast<int>(ConnectionType::none), 2);
}

TEST_F(InstrumentationAppTest, RequestsGoToTheDelegateWhileItLives) {
    auto delegate = std::make_shared<RecordingDelegate>();
    app->setDelegate(delegate);
    auto context = std::make_shared<const outside::observability::InstrumentationContext>(
        outside::observability::InstrumentationContext{"trace-1", std::nullopt});
    int calls = 0;
    ErrorPtr lastError;
    // Captures by reference, so both sends below add to the same counter and overwrite the same
    // last error.
    auto completion = [&](std::optional<platform::foundation::Data>, auto, ErrorPtr error) {
        ++calls;
        lastError = std::move(error);
    };
    platform::foundation::URLRequest request(*URL::fromString("https://o11y.example.com/upload"));
    app->sendRequest(request, context, completion);
    ASSERT_EQ(delegate->urls, (std::vector<std::string>{"https://o11y.example.com/upload"}));
    // Compares shared pointers, so the delegate must receive the very same context object and not
    // an equal copy.
    EXPECT_EQ(delegate->contexts[0], context);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lastError);

    // Drops the test's only owning reference. The app must not keep the delegate alive itself,
    // otherwise the second send would still succeed and leave no NoDelegateError.
    delegate.reset();
    app->sendRequest(request, context, completion);
    // The count goes from 1 to 2, so the completion is still called exactly once when no delegate
    // is left.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<const InstrumentationApp::NoDelegateError>(lastError));
}

TEST_F(InstrumentationAppTest, StoresAreTheSDKsEncryptedStoresByName) {
    // The root must be set before the first store is opened, so that its data lands in the test's
    // folder.
    platform::foundation::ApplicationData::setRoot(folder / "data");
    auto store = app->store("o11y-sessions");
    EXPECT_TRUE(store->isEmpty());
    store->setValue("v1", "k1");
    store->setValue("v2", "k2");
    // Asks for the store again by name: both handles must reach the same data, while the name
    // "other" below must see none of it.
    EXPECT_EQ(app->store("o11y-sessions")->value("k1"), "v1");
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_TRUE(store->removeValue("k1"));
    // Removal reports whether the key was there, so repeating it for "k1" gives false and no
    // error.
    EXPECT_FALSE(store->removeValue("k1"));
    EXPECT_EQ(store->value("k1"), std::nullopt);
    EXPECT_TRUE(app->store("other")->isEmpty());
    EXPECT_THROW(app->store(""), InstrumentationApp::StoreUnavailableError);
}

}  // namespace
}  // namespace skelmira
