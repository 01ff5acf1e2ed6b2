/*
 * Exercises the native service's enablement check, its logger delegate and the small value types
 * around them. The fixture tests install a check callback and call `serviceIsEnabled`, which waits
 * until the callback answers, throws or runs out of time, then compare the result with what the
 * callback did. The logging test uses a recorder that flattens each call to one line of text, so
 * order and arguments are compared together. The enablement timeout is static state shared by all
 * services, so the fixture sets it around each of its tests.
 */
#include "Evrander/CumulexLoggerUtils.h"
#include "Evrander/CumulexNativeService.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace evrander {
namespace {

using platform::foundation::JSON;

// Supplies the id and version that the logging test later expects in each recorded line.
class TestService : public CumulexNativeService {
public:
    std::string pluginId() const override { return "TestService"; }
    std::string pluginVersion() const override { return "1.0.0"; }
};

// Holds a code and a message chosen by the test. The description text and the JSON come from the
// base class, so the tests below check the base class's formatting.
class Failure : public CumulexPluginFailure {
public:
    Failure(std::string code, std::string message) : code_(std::move(code)), message_(std::move(message)) {}
    std::string code() const override { return code_; }
    std::string message() const override { return message_; }

private:
    std::string code_, message_;
};

// Records every call as a line of text.
class RecordingLogger : public CumulexLogger {
public:
    CumulexLogLevel currentLogLevel() const override { return level; }
    void setCurrentLogLevel(CumulexLogLevel newLevel) override { level = newLevel; }
    void log(const std::string& id, const std::string& version, const std::string& task, const std::string& message,
             CumulexLogLevel logLevel) override {
        // Fields are joined by single spaces: a log of "hello" at ERROR for task "Task" becomes
        // "log TestService 1.0.0 Task hello ERROR".
        lines.push_back("log " + id + " " + version + " " + task + " " + message + " " + description(logLevel));
    }
    void cumulexTaskStarted(const std::string& id, const std::string& version, const std::string& task) override {
        lines.push_back("start " + id + " " + version + " " + task);
    }
    void cumulexTaskEnded(const std::string& id, const std::string& version, const std::string& task,
                          const std::optional<JSON>& results,
                          const std::shared_ptr<const CumulexPluginFailure>& failure) override {
        // An absent result or failure is written as "-", so each keeps its place in the line: no
        // results and a failure C/M end in "Task - M [C]".
        lines.push_back("end " + id + " " + version + " " + task + " " + (results ? results->dump() : "-") + " " +
                        (failure ? failure->description() : "-"));
    }

    // Only stored and returned; `log` records a line whatever this level is.
    CumulexLogLevel level = CumulexLogLevel::INFO;
    std::vector<std::string> lines;
};

class CumulexNativeServiceTest : public ::testing::Test {
protected:
    // Leaves ample time for the case that answers from another thread, yet still bounds the wait
    // if an answer is lost.
    void SetUp() override { CumulexNativeService::setEnablementCheckTimeout(std::chrono::seconds(10)); }
    // The timeout is static, so a value shortened by one test would otherwise carry over to later
    // tests in the same process.
    void TearDown() override { CumulexNativeService::setEnablementCheckTimeout(std::chrono::seconds(30)); }

    TestService service;
};

TEST_F(CumulexNativeServiceTest, WithoutCheckTheServiceIsEnabled) {
    auto result = service.serviceIsEnabled(std::nullopt);
    EXPECT_TRUE(result.enabled());
    EXPECT_FALSE(result.error());
}

// Runs each way a check can finish through the same service, so installing a check must also fully
// replace the one before it.
TEST_F(CumulexNativeServiceTest, AnswersOfTheCheckBecomeTheResult) {
    struct Case {
        const char* name;
        EnablementCheck check;
        bool enabled;
        // Empty when no error is expected; `description` is then not compared.
        std::optional<ServiceAccessError::ErrorKind> kind;
        std::string description;
    };
    // In the case that answers from another thread, the check returns before its answer arrives.
    // The completion is copied into that thread and must stay callable after the check itself has
    // ended.
    std::vector<Case> cases = {
        {"success at once", [](auto&, auto done) { done(EnablementCheckResult::success()); }, true, std::nullopt, ""},
        {"failure with message", [](auto&, auto done) { done(EnablementCheckResult::failure("Disabled by admin")); },
         false, ServiceAccessError::ErrorKind::pluginNotEnabled, "Disabled by admin"},
        {"throws", [](auto&, auto) { throw std::runtime_error("host broke"); }, false,
         ServiceAccessError::ErrorKind::unexpected, "host broke"},
        {"later from another thread",
         [](auto&, auto done) { std::thread([done] { done(EnablementCheckResult::failure("later")); }).detach(); },
         false, ServiceAccessError::ErrorKind::pluginNotEnabled, "later"},
        {"completes twice",
         [](auto&, auto done) {
             // The first answer decides: the result stays a failure with "first" although a
             // success follows.
             done(EnablementCheckResult::failure("first"));
             done(EnablementCheckResult::success());
         },
         false, ServiceAccessError::ErrorKind::pluginNotEnabled, "first"},
        {"completes then throws",
         [](auto&, auto done) {
             // Once an answer is in, a later exception neither escapes `serviceIsEnabled` nor
             // changes the result. In the "throws" case no answer came first, so there the
             // exception's text becomes the description.
             done(EnablementCheckResult::success());
             throw std::runtime_error("ignored");
         },
         true, std::nullopt, ""},
    };
    for (const auto& test : cases) {
        service.setEnablementCheck(test.check);
        auto result = service.serviceIsEnabled(std::nullopt);
        EXPECT_EQ(result.enabled(), test.enabled) << test.name;
        // An assertion that ends the test, because the lines below dereference the error and the
        // expected kind.
        ASSERT_EQ(result.error().has_value(), test.kind.has_value()) << test.name;
        if (test.kind) {
            EXPECT_EQ(result.error()->kind(), *test.kind) << test.name;
            // Also proves that a description is present: an absent one would not equal even an
            // empty string, whereas `description()` would turn it into empty text.
            EXPECT_EQ(result.error()->errorDescription(), test.description) << test.name;
            EXPECT_EQ(result.error()->description(), test.description) << test.name;
        }
    }
}

TEST_F(CumulexNativeServiceTest, ContextReachesTheCheckUnchanged) {
    // Optional, so that a check that was never called shows up as a mismatch with the context.
    std::optional<JSON> seen;
    // The lambda refers to the local `seen` but stays installed in the fixture's service, so the
    // service must not be asked again once this body has ended.
    service.setEnablementCheck([&](const std::optional<JSON>& context, auto done) {
        seen = context;
        done(EnablementCheckResult::success());
    });
    JSON context{{EnablementCheckContext::PluginTaskName, "Task"}, {EnablementCheckContext::PluginFeatureName, "F"}};
    service.serviceIsEnabled(context);
    EXPECT_EQ(seen, context);
}

TEST_F(CumulexNativeServiceTest, CheckThatNeverAnswersOrNeedsTheCallersQueueEndsAsFailure) {
    // Both halves of this test wait for the full timeout, which would take ten seconds each with
    // the fixture's value.
    CumulexNativeService::setEnablementCheckTimeout(std::chrono::milliseconds(20));
    // Returns without calling the completion, so the wait can end only by the timeout.
    service.setEnablementCheck([](auto&, auto) {});
    auto silent = service.serviceIsEnabled(std::nullopt);
    EXPECT_FALSE(silent.enabled());
    EXPECT_EQ(silent.error()->kind(), ServiceAccessError::ErrorKind::unexpected);
    EXPECT_EQ(silent.error()->description(), "The enablement check did not answer in time.");

    // The check answers on the very queue whose block waits for it.
    auto queue = platform::dispatch::DispatchQueue::makeSerial("test.enablement.caller");
    // The queue is serial and its current block is the one waiting inside `serviceIsEnabled`. The
    // answer is queued behind that block and cannot run until the wait has given up, so the
    // success comes too late.
    service.setEnablementCheck(
        [queue](auto&, auto done) { queue->async([done] { done(EnablementCheckResult::success()); }); });
    auto result = queue->sync([&] { return service.serviceIsEnabled(std::nullopt); });
    EXPECT_FALSE(result.enabled());
    queue->sync([] {});  // the late answer runs and is ignored
}

TEST(ServiceAccessErrorTest, EqualityFollowsKindAndDescription) {
    auto a = EnablementCheckResult::failure("M").error();
    auto b = EnablementCheckResult::failure("M").error();
    // The exception overload gives the kind `unexpected` with the text "M", so `a` and `c` differ
    // in kind alone.
    auto c = EnablementCheckResult::failure(std::runtime_error("M")).error();
    EXPECT_EQ(*a, *b);
    EXPECT_FALSE(*a == *c);
    EXPECT_EQ(errorKindName(c->kind()), "unexpected");
}

TEST(CumulexLogLevelTest, RawValuesAndDescriptions) {
    EXPECT_EQ(cumulexLogLevelFromRawValue(2), CumulexLogLevel::INFO);
    // Numbers outside the range, here 4 and -1, give no level instead of the nearest valid one.
    EXPECT_FALSE(cumulexLogLevelFromRawValue(4));
    EXPECT_FALSE(cumulexLogLevelFromRawValue(-1));
    EXPECT_EQ(description(CumulexLogLevel::WARNING), "WARNING");
    EXPECT_EQ(rawValue(CumulexLogLevel::DEBUG), 3);
}

TEST(CumulexPluginFailureTest, DescribesItselfAsMessageAndBracketedCode) {
    EXPECT_EQ(Failure("CODE", "Went wrong").errorDescription(), "Went wrong [CODE]");
    // The format has no special case for empty parts: an empty code still leaves "[]", and an
    // empty message still leaves the space before the bracket.
    EXPECT_EQ(Failure("", "Went wrong").errorDescription(), "Went wrong []");
    EXPECT_EQ(Failure("CODE", "").errorDescription(), " [CODE]");
    // The parentheses around the JSON are needed because the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(Failure("CODE", "M").toJSON(), (JSON{{"code", "CODE"}, {"message", "M"}}));
}

TEST(CumulexLoggingTest, ReportsGoToTheDelegateWithIdAndVersionAndNowhereWithoutOne) {
    TestService service;
    // Without a delegate these three calls must simply return. The recorder set afterwards shows
    // none of them, so early reports are dropped and not replayed.
    service.log("Task", "ignored", CumulexLogLevel::INFO);
    service.cumulexTaskStarted("Task");
    service.cumulexTaskEnded("Task", std::nullopt, nullptr);

    auto logger = std::make_shared<RecordingLogger>();
    service.setLoggerDelegate(logger);
    service.cumulexTaskStarted("Task");
    service.log("Task", "hello", CumulexLogLevel::ERROR);
    service.cumulexTaskEnded("Task", JSON{{"item_count", 2}}, std::make_shared<Failure>("C", "M"));
    EXPECT_EQ(logger->lines,
              (std::vector<std::string>{"start TestService 1.0.0 Task", "log TestService 1.0.0 Task hello ERROR",
                                        "end TestService 1.0.0 Task {\"item_count\":2} M [C]"}));
}

TEST(CumulexLoggerUtilsTest, PluginVersionComesFromTheBundleOrIsUndefined) {
    auto folder = std::filesystem::temp_directory_path() / "evrander-bundle-test";
    std::filesystem::create_directories(folder);
    // Only a text value counts as a version: the number 2 and a missing key both give "undefined".
    const std::pair<const char*, const char*> cases[] = {
        {R"({"CFBundleShortVersionString": "2.2.0"})", "2.2.0"},
        {R"({"CFBundleShortVersionString": 2})", "undefined"},
        {R"({})", "undefined"},
    };
    for (const auto& [info, expected] : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the bundle reads it. Each round overwrites the same file, hence a new bundle per case.
        std::ofstream(folder / "Info.json") << info;
        platform::foundation::Bundle bundle(folder);
        EXPECT_EQ(CumulexLoggerUtils::getPluginVersion(bundle), expected) << info;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace evrander
