/*
 * Checks how the app object names and opens its encrypted stores, what it logs, and what it passes
 * on to a delegate and an idle provider. Each test gets its own app from the fixture, but the
 * logger is shared by name, so its entries are cleared before a test starts. Two recording doubles
 * keep what reaches them in plain vectors, which the tests compare with exact lists. The last test
 * makes the same kinds of call twice, first with both doubles alive and then after their release.
 */
#include "Gallowin/Domain/Runtime/GallowinApp.h"
#include "Gallowin/Domain/Setup/NetworkAdapterBacking.h"
#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace gallowin {
namespace {

using outside::quorvanesdk::QVLogLevel;
using outside::quorvanesdk::QVSDKLogger;
using platform::foundation::URL;
using namespace std::chrono_literals;

// Answers a request inside the call itself, with the text ok and no error, so a test can look at
// the results as soon as sendRequest returns.
class RecordingDelegate : public GallowinAppDelegate {
public:
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext>,
                     corvessa::HostApp::SendCompletion completion) override {
        sentURLs.push_back(request.url().absoluteString());
        completion(std::string("ok"), std::nullopt, nullptr);
    }
    void onModuleInvalidation(const std::string& moduleName) override { invalidated.push_back(moduleName); }
    std::vector<corvessa::WorkerPlugin> workerEnvironmentPlugins() override {
        // A new adapter is made on each call. That lets a test tell whether the app asks its
        // delegate again or keeps an earlier list.
        return {corvessa::WorkerPlugin::network(std::make_shared<NetworkAdapterBacking>())};
    }

    std::vector<std::string> sentURLs;
    std::vector<std::string> invalidated;
};

class RecordingIdleProvider : public VSDKOnIdleProvider {
public:
    void webviewOnIdle(double timestamp) override { timestamps.push_back(timestamp); }
    std::vector<double> timestamps;
};

class GallowinAppTest : public ::testing::Test {
protected:
    // Fixture members are built before SetUp runs, so this drops lines left by an earlier test and
    // also whatever building the app may have logged.
    void SetUp() override { logs->clear(); }

    GallowinApp app{*URL::fromString("https://instance.example/")};
    std::shared_ptr<QVSDKLogger> logs = QVSDKLogger::shared("VSDKLogger");
};

TEST_F(GallowinAppTest, StoresAreTheSDKFileStoresNamedAfterTheApp) {
    testsupport::TemporaryDataRoot dataRoot{"GallowinAppTest."};
    // A store's name is a fixed prefix followed by the id unchanged; even the slash in a/b stays
    // as it is.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"BinaryCache", "velmoramobileruntime_app_BinaryCache"},
        {"Bootstrap_Cache1", "velmoramobileruntime_app_Bootstrap_Cache1"},
        {"DastrelBinaryStore", "velmoramobileruntime_app_DastrelBinaryStore"},
        {"a/b", "velmoramobileruntime_app_a/b"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(GallowinApp::storeName(id), name);
        const auto store = app.cache(id);
        EXPECT_EQ(store->storeID(), name);
        store->setValue("v-" + id, "k");
        // Reading through the SDK's own shared store of that name shows that the app's store and
        // the SDK's are backed by the same data, not just named alike.
        EXPECT_EQ(outside::quorvanesdk::KeyValueEncryptedFileStore::shared(name)->readValue("k"), "v-" + id);
    }
    const auto store = app.cache("BinaryCache");
    // The key k has been written under four ids by now. If the stores shared their contents, this
    // would read the last value, v-a/b, instead of v-BinaryCache.
    EXPECT_EQ(store->value("k"), "v-BinaryCache");
    EXPECT_EQ(store->keys(), std::vector<std::string>{"k"});
    EXPECT_EQ(store->count(), 1);
    EXPECT_TRUE(store->removeValue("k"));
    EXPECT_TRUE(store->isEmpty());
}

TEST_F(GallowinAppTest, RuntimeLinesAndIdleAreLoggedAsInfo) {
    // The runtime's own level is not carried over: a warning and an error both end up as info
    // lines.
    app.logMessage("warned", corvessa::LogLevel::warning);
    app.logMessage("failed", corvessa::LogLevel::error);
    // With no provider set, idle is still logged, but its timestamp 1.5 is not kept for later. The
    // provider set afterwards sees only 2.5.
    app.onIdle(1.5);
    auto provider = std::make_shared<RecordingIdleProvider>();
    app.setOnIdleProvider(provider);
    app.onIdle(2.5);

    const std::vector<QVSDKLogger::Entry> expected{
        {QVLogLevel::info, "[Gallowin] warned"},
        {QVLogLevel::info, "[Gallowin] failed"},
        {QVLogLevel::info, "[Gallowin] OnIdle called and Webview finished loading!"},
        {QVLogLevel::info, "[Gallowin] OnIdle called and Webview finished loading!"},
    };
    EXPECT_EQ(logs->entries(), expected);
    EXPECT_EQ(provider->timestamps, std::vector<double>{2.5});
    EXPECT_TRUE(app.isNetworkAvailable());
}

TEST_F(GallowinAppTest, ForwardsToTheDelegateWhileItLives) {
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);

    // Asking twice and comparing the adapters by pointer shows that the plugin list comes fresh
    // from the delegate each time.
    const auto first = app.workerPlugins();
    const auto second = app.workerPlugins();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_TRUE(first[0].asNetwork() && second[0].asNetwork());
    EXPECT_NE(first[0].asNetwork()->networkAdapter, second[0].asNetwork()->networkAdapter);

    app.invalidateModule("c/lwc");
    // The expectations inside the completion prove nothing if it never runs, so the calls are
    // counted and checked to be exactly one.
    int answers = 0;
    app.sendRequest(platform::foundation::URLRequest(*URL::fromString("https://instance.example/x")), nullptr,
                    [&](auto data, auto, auto error) {
                        ++answers;
                        EXPECT_EQ(data, "ok");
                        EXPECT_FALSE(error);
                    });
    EXPECT_EQ(delegate->invalidated, std::vector<std::string>{"c/lwc"});
    EXPECT_EQ(delegate->sentURLs, std::vector<std::string>{"https://instance.example/x"});
    EXPECT_EQ(answers, 1);

    auto provider = std::make_shared<RecordingIdleProvider>();
    app.setOnIdleProvider(provider);
    // These are the test's only owning pointers. That both getters then return nothing shows that
    // the app does not keep either object alive; an owner must hold them for as long as calls
    // should reach them.
    delegate.reset();
    provider.reset();
    EXPECT_FALSE(app.delegate());
    EXPECT_FALSE(app.onIdleProvider());
    EXPECT_TRUE(app.workerPlugins().empty());
    // With nobody left to receive them, these two calls have nothing to check except that they
    // return normally.
    app.invalidateModule("c/other");
    app.onIdle(3.0);

    std::promise<platform::foundation::ErrorPtr> failed;
    app.sendRequest(platform::foundation::URLRequest(*URL::fromString("https://instance.example/y")), nullptr,
                    [&](auto, auto, auto error) { failed.set_value(error); });
    // Taking the future after the request is fine even if the completion has already run, because
    // the promise keeps its value. Without a delegate the request must still be answered, and with
    // an error, so that a caller is not left waiting.
    auto future = failed.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(future.get());
}

}  // namespace
}  // namespace gallowin
