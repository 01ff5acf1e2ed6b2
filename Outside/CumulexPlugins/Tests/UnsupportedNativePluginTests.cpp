/*
 * Checks the plugins both by what they say of themselves and by what a caller gets once they are
 * bound to a TestConnection. The shared list from allPlugins runs each plugin through the identity
 * and answer checks, while single plugins cover a call without callbacks and a call made after the
 * plugin is gone.
 */
#include "Outside/CumulexPlugins/BarcodeScannerPlugin.h"
#include "Outside/CumulexPlugins/BiometricsService.h"
#include "Outside/CumulexPlugins/CalendarService.h"
#include "Outside/CumulexPlugins/ContactsService.h"
#include "Outside/CumulexPlugins/LocationService.h"
#include "Outside/CumulexPlugins/NFCService.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Location/LocationManager.h"

#include <gtest/gtest.h>

#include <set>

namespace outside::cumulexplugins {
namespace {

using cumulex::RecordingCallback;
using cumulex::TestConnection;
using platform::foundation::JSON;

// Makes one of each plugin with null loggers and empty presenters. A new plugin must be added here
// to be covered by the tests that loop, and the expected count of 6 in the identity test rises
// with it.
std::vector<std::shared_ptr<UnsupportedNativePlugin>> allPlugins() {
    return {std::make_shared<BarcodeScannerPlugin>(Presenter{}, nullptr, nullptr),
            std::make_shared<BiometricsService>(nullptr),
            std::make_shared<CalendarService>(nullptr),
            std::make_shared<ContactsService>(nullptr, nullptr),
            std::make_shared<LocationService>(
                nullptr, std::make_shared<LocationServiceCore>(platform::location::LocationManager::make())),
            std::make_shared<NFCService>(nullptr)};
}

// The sets drop duplicates, so two plugins sharing a namespace would leave 5 entries instead of 6
// and fail the count.
TEST(UnsupportedNativePluginTest, EachPluginHasItsOwnNamespaceAndIdentity) {
    std::set<std::string> namespaces, ids;
    for (const auto& plugin : allPlugins()) {
        namespaces.insert(plugin->pluginNamespace());
        ids.insert(plugin->pluginId());
        EXPECT_FALSE(plugin->pluginVersion().empty()) << plugin->pluginId();
        EXPECT_FALSE(plugin->methods().empty()) << plugin->pluginId();
    }
    EXPECT_EQ(namespaces.size(), 6u);
    EXPECT_EQ(ids.size(), 6u);
}

TEST(UnsupportedNativePluginTest, EveryMethodAnswersNotSupportedThroughTheLastCallback) {
    for (const auto& plugin : allPlugins()) {
        TestConnection connection(*plugin);
        // Binding must offer exactly the declared methods, in an order that compares equal to
        // methods().
        EXPECT_EQ(connection.methodNames(), plugin->methods());
        for (const auto& method : plugin->methods()) {
            auto onSuccess = RecordingCallback::make(), onFailure = RecordingCallback::make();
            // The call itself has no result because the failure went to a callback. Of the two
            // functions passed, only the last one, onFailure, may be sent anything, and only once.
            EXPECT_EQ(connection.invoke(method, {JSON::object(), onSuccess, onFailure}), std::nullopt);
            EXPECT_TRUE(onSuccess->values().empty()) << method;
            ASSERT_EQ(onFailure->values().size(), 1u) << method;
            EXPECT_EQ((*onFailure->values()[0])["code"], "NOT_SUPPORTED");
            EXPECT_EQ((*onFailure->values()[0])["message"], method + " is not supported on this device.");
        }
    }
}

TEST(UnsupportedNativePluginTest, CallWithoutCallbackAnswersTheFailureAsItsResult) {
    BiometricsService plugin(nullptr);
    TestConnection connection(plugin);
    // With no arguments there is no callback to find, so the same failure object comes back as the
    // call's result.
    const auto answer = connection.invoke("isBiometricsReady");
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["code"], "NOT_SUPPORTED");
}

// The inner scope destroys the plugin before the call, so a bound function that still referred to
// it would read freed memory here.
TEST(UnsupportedNativePluginTest, BoundMethodsOutliveThePlugin) {
    TestConnection connection;
    {
        NFCService plugin(nullptr);
        plugin.bind(connection);
    }
    auto onFailure = RecordingCallback::make();
    connection.invoke("read", {onFailure});
    EXPECT_EQ(onFailure->values().size(), 1u);
}

}  // namespace
}  // namespace outside::cumulexplugins
