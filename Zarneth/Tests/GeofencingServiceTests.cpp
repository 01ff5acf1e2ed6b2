/*
 * Drives the geofencing plugin the way a host would and checks its answers, its log lines and its
 * effect on the location service. Most tests send a call through a test connection and read the
 * callback's values back as JSON, while the last one runs script in a real context through a
 * bridge. Setup builds a new core, logger, plugin and connection for each test, and tests then
 * change the location service, permission or enablement check to steer the outcome. Calls are
 * settled before results are read, because answers may come later than the call.
 */
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"
#include "Zarneth/GeofencingService.h"
#include "Zarneth/Tests/GeofencingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace zarneth::testing {
namespace {

using evrander::CumulexLogLevel;
using outside::cumulex::RecordingCallback;
using outside::cumulex::TestConnection;
using platform::foundation::JSON;
using platform::location::AuthorizationStatus;
using platform::location::Region;

// Records every logger call as a line of text.
class RecordingLogger : public evrander::CumulexLogger {
public:
    CumulexLogLevel currentLogLevel() const override { return CumulexLogLevel::DEBUG; }
    void setCurrentLogLevel(CumulexLogLevel) override {}
    void log(const std::string& id, const std::string& version, const std::string& task, const std::string& message,
             CumulexLogLevel level) override {
        // The expected strings in the tests depend on this order: level, id, version, task,
        // message, for example "INFO GeofencingService 2.2.0 StartMonitoringGeofence ...".
        add(evrander::description(level) + " " + id + " " + version + " " + task + " " + message);
    }
    void cumulexTaskStarted(const std::string&, const std::string&, const std::string& task) override {
        add("start " + task);
    }
    void cumulexTaskEnded(const std::string&, const std::string&, const std::string& task,
                          const std::optional<JSON>& results,
                          const std::shared_ptr<const evrander::CumulexPluginFailure>& failure) override {
        // Missing results or a missing failure become "-", so both places in the line stay filled:
        // a stop-all that succeeds gives "end StopMonitoringAllGeofences - -".
        add("end " + task + " " + (results ? results->dump() : "-") + " " + (failure ? failure->code() : "-"));
    }
    // Returns a copy made under the lock, so a test can compare it while another thread is still
    // logging.
    std::vector<std::string> lines() const {
        std::lock_guard guard(mutex_);
        return lines_;
    }

private:
    void add(std::string line) {
        std::lock_guard guard(mutex_);
        lines_.push_back(std::move(line));
    }
    // Mutable because lines() is const and still has to lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

JSON geofenceJSON(double latitude = 48.0, double longitude = 2.0) { return JSON(makeGeofence(latitude, longitude)); }

class GeofencingServiceTest : public GeofencingFixture {
protected:
    // The order matters: the base fixture comes first, the plugin takes the core that makeCore()
    // sets up, and the connection is built on the finished plugin.
    void SetUp() override {
        GeofencingFixture::SetUp();
        makeCore();
        plugin = std::make_shared<GeofencingService>(logger, core);
        connection = std::make_unique<TestConnection>(*plugin);
        grant();
    }

    // Calls `method` and returns the values of its callback's one call.
    JSON call(const std::string& method, std::vector<outside::cumulex::TestArgument> arguments = {}) {
        auto callback = RecordingCallback::make();
        // The callback goes last, after the method's own arguments, as in the script calls further
        // down.
        arguments.emplace_back(callback);
        connection->invoke(method, arguments);
        settle();
        EXPECT_TRUE(callback->waitForCalls());
        // A method must answer exactly once, so a second answer fails the test even if its value
        // is right.
        EXPECT_EQ(callback->callCount(), 1u);
        auto value = callback->lastValue();
        // A callback with two parameters yields an array such as [id, null], one with a single
        // parameter yields the bare value. A call without a value becomes a default JSON, so
        // is_null() on a stop means that no failure came back.
        return value ? *value : JSON();
    }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<GeofencingService> plugin;
    // Declared after the plugin, so it is destroyed first and the plugin outlives the connection
    // built on it.
    std::unique_ptr<TestConnection> connection;
};

TEST_F(GeofencingServiceTest, BindsTheFourMethodsUnderItsNamespace) {
    EXPECT_EQ(plugin->pluginNamespace(), "geofencingService");
    EXPECT_EQ(plugin->pluginId(), "GeofencingService");
    EXPECT_EQ(plugin->pluginVersion(), "2.2.0");
    EXPECT_EQ(connection->methodNames(),
              (std::vector<std::string>{"startMonitoringGeofence", "stopMonitoringGeofence",
                                        "stopMonitoringAllGeofences", "getMonitoredGeofences"}));
}

// Follows one id through start, list, stop and stop-all. Each operation must log three lines in
// order: start, message, end. The item_count in the end line is 1 after the start, 1 for the list
// and 0 after the stop, while stop-all reports no results at all.
TEST_F(GeofencingServiceTest, EveryOperationIsBracketedAndLogged) {
    auto started = call("startMonitoringGeofence", {geofenceJSON()});
    ASSERT_TRUE(started[0].is_string());
    EXPECT_TRUE(started[1].is_null());
    const std::string id = started[0];
    EXPECT_EQ(call("getMonitoredGeofences"), JSON::parse(R"([[")" + id + R"("], null])"));
    EXPECT_TRUE(call("stopMonitoringGeofence", {id}).is_null());
    EXPECT_TRUE(call("stopMonitoringAllGeofences").is_null());
    const std::string prefix = "INFO GeofencingService 2.2.0 ";
    EXPECT_EQ(logger->lines(),
              (std::vector<std::string>{
                  "start StartMonitoringGeofence",
                  prefix + "StartMonitoringGeofence Successfully started monitoring geofence with id " + id,
                  "end StartMonitoringGeofence {\"item_count\":1} -",
                  "start GetMonitoredGeofences",
                  prefix + "GetMonitoredGeofences Successfully retrieved all monitored geofences",
                  "end GetMonitoredGeofences {\"item_count\":1} -",
                  "start StopMonitoringGeofence",
                  prefix + "StopMonitoringGeofence Successfully stopped monitoring geofence with id " + id,
                  "end StopMonitoringGeofence {\"item_count\":0} -",
                  "start StopMonitoringAllGeofences",
                  prefix + "StopMonitoringAllGeofences Successfully stopped monitoring all geofences",
                  "end StopMonitoringAllGeofences - -",
              }));
}

// Gives the first call three reasons to fail: the service is off, the hardware is unavailable and
// latitude 100 is out of range. Only the enablement failure may come back, which shows that this
// check runs before the others.
TEST_F(GeofencingServiceTest, DisabledServiceFailsEveryMethodFirst) {
    std::vector<JSON> contexts;
    plugin->setEnablementCheck([&](const std::optional<JSON>& context, auto done) {
        contexts.push_back(*context);
        done(evrander::EnablementCheckResult::failure("Off"));
    });
    hardwareAvailable = false;
    const JSON failure{{"code", "SERVICE_NOT_ENABLED"}, {"message", "pluginNotEnabled - Off"}};
    // The failure sits where each callback expects it: second after a null id for start, alone for
    // the two stops, second after an empty array for the list.
    EXPECT_EQ(call("startMonitoringGeofence", {geofenceJSON(100, 2)}), (JSON{nullptr, failure}));
    EXPECT_EQ(call("stopMonitoringGeofence", {"X"}), failure);
    EXPECT_EQ(call("stopMonitoringAllGeofences"), failure);
    EXPECT_EQ(call("getMonitoredGeofences"), (JSON{JSON::array(), failure}));
    EXPECT_EQ(contexts[0], (JSON{{"PluginTaskName", "StartMonitoringGeofence"}, {"PluginFeatureName", "Geofence"}}));
    EXPECT_EQ(contexts[3]["PluginTaskName"], "GetMonitoredGeofences");
    auto lines = logger->lines();
    // Four calls with three lines each make 12, so index 1 is the message of the first call and
    // index 11 the end line of the fourth.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1],
              "ERROR GeofencingService 2.2.0 StartMonitoringGeofence Failed to start monitoring geofence - "
              "pluginNotEnabled - Off [SERVICE_NOT_ENABLED]");
    EXPECT_EQ(lines[11], "end GetMonitoredGeofences - SERVICE_NOT_ENABLED");
}

// The limits themselves are valid: 90, -90, 180 and -180 all pass. With latitude 90.0001 and
// longitude 500 both are wrong and the latitude code wins, so latitude is checked first. NaN must
// be refused too, although it compares false with any bound.
TEST_F(GeofencingServiceTest, ValidationDecidesInOrder) {
    struct Case {
        double latitude, longitude;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {90, -180, std::nullopt},       {-90, 180, std::nullopt},        {90.0001, 500, "INVALID_LATITUDE"},
        {-90.5, 0, "INVALID_LATITUDE"}, {0, 180.5, "INVALID_LONGITUDE"}, {std::nan(""), 0, "INVALID_LATITUDE"},
    };
    for (const auto& test : cases) {
        auto failure = plugin->validateGeofenceForMonitoring(makeGeofence(test.latitude, test.longitude));
        EXPECT_EQ(failure ? std::optional(failure->code()) : std::nullopt, test.code)
            << test.latitude << " " << test.longitude;
    }
    // These regions come from a second manager on the same service, yet they count towards the
    // limit. With 19 a valid geofence still passes. The twentieth fills the limit, and latitude
    // 500 then yields the limit code, so the count is checked before the coordinates.
    auto other = platform::location::LocationManager::make(service);
    for (int i = 0; i < 19; ++i) other->startMonitoring(Region::circular(0, 0, 10, "R" + std::to_string(i)));
    EXPECT_FALSE(plugin->validateGeofenceForMonitoring(makeGeofence()));
    other->startMonitoring(Region::circular(0, 0, 10, "R19"));
    auto full = plugin->validateGeofenceForMonitoring(makeGeofence(500, 0));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code(), "MAX_GEOFENCE_MONITORED_REACHED");
}

// All geofences here have the same coordinates, yet each start takes a place of its own: 20
// succeed and the next is refused with the current count in its message.
TEST_F(GeofencingServiceTest, TheTwentyFirstRegionFailsWithTheLimitMessage) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(call("startMonitoringGeofence", {geofenceJSON()})[0].is_string());
    EXPECT_EQ(call("startMonitoringGeofence", {geofenceJSON()}),
              (JSON{nullptr,
                    {{"code", "MAX_GEOFENCE_MONITORED_REACHED"},
                     {"message", "Can't monitor more than 20 geofences. There are currently 20 geofences."}}}));
}

// The check is set after the plugin was built and must still take effect. It is asked once, grants
// the permission itself before calling done(), and the service shows no prompt of its own.
TEST_F(GeofencingServiceTest, HostPermissionCheckSetLaterIsUsed) {
    service->setAuthorizationStatus(AuthorizationStatus::notDetermined);
    settle();
    int asked = 0;
    plugin->setPermissionCheck([&](const auto&, const auto&, auto done) {
        asked++;
        service->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
        done();
    });
    EXPECT_TRUE(call("startMonitoringGeofence", {geofenceJSON()})[0].is_string());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(service->promptCount(), 0u);
}

// With one field missing the answer is a bare failure object rather than the usual pair. The empty
// log proves that the operation never began, since even a failed one logs its start.
TEST_F(GeofencingServiceTest, UndecodableArgumentsNeverReachThePlugin) {
    auto geofence = geofenceJSON();
    geofence.erase("triggerOnce");
    auto answer = call("startMonitoringGeofence", {geofence});
    EXPECT_EQ(answer["code"], "INVALID_ARGUMENTS");
    EXPECT_TRUE(logger->lines().empty());
}

// Script in a real context drives the plugin through "__cumulex.plugins.geofencingService".
TEST_F(GeofencingServiceTest, ScriptStartsListsAndStopsGeofences) {
    auto context = platform::script::ScriptContext::create("test.geofencing.script");
    auto bridge = outside::cumulex::BridgeBuilder::createBridge(context, {plugin});
    auto reports = RecordingCallback::make();
    auto run = [&](const std::string& script) {
        // Script is evaluated on the context's own queue, and sync makes run() return only after
        // the script has finished.
        context->queue()->sync([&] { context->evaluate(script, "geofencing-test.js"); });
    };
    context->queue()->sync([&] {
        context->globalObject().setProperty(
            "report", platform::script::ScriptValue::makeFunction(*context, "report", [&](const auto& values) {
                reports->send(values.empty() ? std::nullopt : values[0].toJSON());
                return platform::script::ScriptValue();
            }));
    });
    // Starts 0.1 degrees of latitude, about 11 km, from the centre used below, so the later move
    // counts as an entry.
    service->moveTo(48.1, 2.0);
    // In the reports "failure: true" means that the failure argument was undefined, that is,
    // success. The id is kept on globalThis and geo is a global var because the later scripts use
    // both.
    run(R"(
        var geo = __cumulex.plugins.geofencingService;
        geo.startMonitoringGeofence({latitude: 48.0, longitude: 2.0, radius: 300, notifyOnEntry: true,
                                     notifyOnExit: true, message: "You are here", triggerOnce: false},
            (id, failure) => { globalThis.started = id; report({id: typeof id, failure: failure === undefined}); });
    )");
    settle();
    ASSERT_TRUE(reports->waitForCalls(1));
    EXPECT_EQ(reports->lastValue(), (JSON{{"id", "string"}, {"failure", true}}));

    service->moveTo(48.0, 2.0);
    settle();
    auto delivered = platform::notifications::UserNotificationCenter::current().deliveredNotifications();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].content.body, "You are here");

    run(R"(geo.getMonitoredGeofences((ids, failure) => report({same: ids.length === 1 && ids[0] === started,
                                                               failure: failure === undefined}));)");
    settle();
    ASSERT_TRUE(reports->waitForCalls(2));
    EXPECT_EQ(reports->lastValue(), (JSON{{"same", true}, {"failure", true}}));

    run(R"(geo.stopMonitoringGeofence(started, failure => report({stopped: failure === undefined}));
           geo.startMonitoringGeofence({latitude: 91, longitude: 0, radius: 1, notifyOnEntry: true,
                                        notifyOnExit: true, message: "", triggerOnce: false},
                                       (id, failure) => report(failure));)");
    settle();
    // The count is cumulative because reports is never reset: one from the start, one from the
    // list and two from this script.
    ASSERT_TRUE(reports->waitForCalls(4));
    // The refused start answers at once, the stop once the core has run it: either order.
    auto values = reports->values();
    std::vector<JSON> last = {*values[2], *values[3]};
    EXPECT_TRUE(std::count(last.begin(), last.end(), JSON{{"stopped", true}}) == 1);
    // The stop's report has no "code" key, so contains() has to be tested before the value is
    // read.
    EXPECT_TRUE(std::count_if(last.begin(), last.end(), [](const JSON& value) {
                    return value.contains("code") && value["code"] == "INVALID_LATITUDE";
                }) == 1);
    EXPECT_TRUE(service->monitoredRegions().empty());
}

}  // namespace
}  // namespace zarneth::testing
