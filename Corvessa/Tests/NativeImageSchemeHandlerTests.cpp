// The "nativeimage" scheme handler against recording tasks: the https form it asks for, what it answers
// for images, errors and other data, the warnings without a delegate or URL, and silence towards a
// stopped task.
#include "Corvessa/Local/NativeImageSchemeError.h"
#include "Corvessa/Local/NativeImageSchemeHandler.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/Date.h"

#include <gtest/gtest.h>

#include <map>

namespace corvessa {
namespace {

using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;
using testing::url;

// Records every answer, also one given after a stop (a real task would drop it).
class RecordingTask : public platform::web::URLSchemeTask {
public:
    explicit RecordingTask(std::optional<URL> url) : url_(std::move(url)) {}

    std::optional<URL> requestURL() const override { return url_; }
    bool isStopped() const override { return stopped; }
    void finish(platform::foundation::Data data, std::string mimeType) override {
        answers.push_back("finish " + mimeType + " " + data);
    }
    void fail(const platform::foundation::Error& error) override { answers.push_back("fail " + error.description()); }

    bool stopped = false;
    std::vector<std::string> answers;

private:
    std::optional<URL> url_;
};

// Answers from a table of URL texts (an error for others), at once or when told to.
class TableDelegate : public SchemeHandlerBinaryDelegate {
public:
    explicit TableDelegate(std::map<std::string, std::pair<std::string, std::string>> items, bool answerLater = false)
        : items_(std::move(items)), answerLater_(answerLater) {}

    void schemeHandlerBinaryData(const URL& url, Completion completion) override {
        asked.push_back(url.absoluteString());
        auto found = items_.find(url.absoluteString());
        auto result = found == items_.end() ? Result<BinaryData>::failure(makeError(
                                                  platform::foundation::GenericError("Binary data download failed!")))
                                            : Result<BinaryData>::success(BinaryData(
                                                  found->second.first, found->second.second,
                                                  platform::foundation::Date::fromSecondsSinceReferenceDate(0), true));
        if (answerLater_) {
            pending.push_back([completion, result] { completion(result); });
            return;
        }
        completion(result);
    }

    std::vector<std::string> asked;
    std::vector<std::function<void()>> pending;

private:
    std::map<std::string, std::pair<std::string, std::string>> items_;
    bool answerLater_;
};

std::string warningLine(const std::string& message) {
    return Logger::formatLine(message, LogLevel::warning, Logger::Subsystem::binary, Logger::Category::unspecified);
}

TEST(NativeImageSchemeHandlerTests, AnswersEachTaskFromTheDelegatesDataForTheHttpsForm) {
    auto delegate = std::make_shared<TableDelegate>(std::map<std::string, std::pair<std::string, std::string>>{
        {"https://platform.example.test/img/logo.png?v=2&size=s", {"PNGBYTES", "image/png"}},
        {"https://platform.example.test/img/vector", {"<svg/>", "image/svg+xml"}},
        {"https://platform.example.test/page.html", {"<script>", "text/html"}},
        {"https://platform.example.test/blank", {"x", ""}},
        {"https://platform.example.test/bare", {"x", "image/"}},
    });
    NativeImageSchemeHandler handler;
    handler.setBinaryDataManager(delegate);
    struct Case {
        std::string address;
        std::string answer;
    };
    const std::vector<Case> cases{
        {"nativeimage://platform.example.test/img/logo.png?v=2&size=s", "finish image/png PNGBYTES"},
        {"nativeimage://platform.example.test/img/vector", "finish image/svg+xml <svg/>"},
        {"nativeimage://platform.example.test/page.html", "fail The binary data is not an image."},
        {"nativeimage://platform.example.test/blank", "fail The binary data is not an image."},
        {"nativeimage://platform.example.test/bare", "fail The binary data is not an image."},
        {"nativeimage://platform.example.test/missing.png", "fail Binary data download failed!"},
    };
    testing::LogRecorder log;
    for (const auto& c : cases) {
        auto task = std::make_shared<RecordingTask>(url(c.address));
        handler.start(task);
        EXPECT_EQ(task->answers, std::vector<std::string>{c.answer}) << c.address;
        EXPECT_EQ(delegate->asked.back(), "https" + c.address.substr(std::string("nativeimage").size())) << c.address;
    }
    EXPECT_TRUE(log.lines().empty()) << "the handler logs nothing of its own for the delegate's answers";
}

TEST(NativeImageSchemeHandlerTests, WithoutDelegateOrURLTheTaskFailsWithAWarning) {
    testing::LogRecorder log;
    NativeImageSchemeHandler handler;
    auto neverSet = std::make_shared<RecordingTask>(url("nativeimage://platform.example.test/a.png"));
    handler.start(neverSet);

    {
        auto released = std::make_shared<TableDelegate>(std::map<std::string, std::pair<std::string, std::string>>{});
        handler.setBinaryDataManager(released);
    }
    EXPECT_EQ(handler.binaryDataManager(), nullptr) << "held weakly";
    auto afterRelease = std::make_shared<RecordingTask>(url("nativeimage://platform.example.test/a.png"));
    handler.start(afterRelease);

    auto delegate = std::make_shared<TableDelegate>(std::map<std::string, std::pair<std::string, std::string>>{});
    handler.setBinaryDataManager(delegate);
    auto noURL = std::make_shared<RecordingTask>(std::nullopt);
    handler.start(noURL);

    const std::vector<std::string> unavailable{"fail The binary data manager is unavailable."};
    EXPECT_EQ(neverSet->answers, unavailable);
    EXPECT_EQ(afterRelease->answers, unavailable);
    EXPECT_EQ(noURL->answers, std::vector<std::string>{"fail The image URL has no https form."});
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               warningLine("Binary data manager is nil and binary requests cannot be serviced."),
                               warningLine("Binary data manager is nil and binary requests cannot be serviced."),
                               warningLine("Failed to get a HTTP URL from URL scheme task!"),
                           }));
}

TEST(NativeImageSchemeHandlerTests, StoppedTaskGetsNoAnswer) {
    auto delegate = std::make_shared<TableDelegate>(
        std::map<std::string, std::pair<std::string, std::string>>{
            {"https://platform.example.test/a.png", {"A", "image/png"}}},
        true);
    NativeImageSchemeHandler handler;
    handler.setBinaryDataManager(delegate);
    auto found = std::make_shared<RecordingTask>(url("nativeimage://platform.example.test/a.png"));
    auto missing = std::make_shared<RecordingTask>(url("nativeimage://platform.example.test/b.png"));
    handler.start(found);
    handler.start(missing);
    handler.stop(found);
    found->stopped = true;
    missing->stopped = true;
    for (const auto& answer : delegate->pending) answer();
    EXPECT_TRUE(found->answers.empty());
    EXPECT_TRUE(missing->answers.empty());

    handler.setBinaryDataManager({});
    auto stoppedEarly = std::make_shared<RecordingTask>(url("nativeimage://platform.example.test/a.png"));
    stoppedEarly->stopped = true;
    handler.start(stoppedEarly);
    EXPECT_TRUE(stoppedEarly->answers.empty());
}

// Only the scheme changes; addresses with user info, or with a port other than https's own and the
// platform server's, have no https form, so a page cannot aim the fetch at another service.
TEST(NativeImageSchemeHandlerTests, HttpsFormChangesOnlyTheSchemeOfPlainHttpsAddresses) {
    struct Case {
        std::string address;
        std::optional<std::string> https;
        std::optional<int> platformPort = std::nullopt;
    };
    const std::vector<Case> cases{
        {"nativeimage://platform.example.test/a%20b/c.png?x=1&y=%2F#frag",
         "https://platform.example.test/a%20b/c.png?x=1&y=%2F#frag"},
        {"nativeimage://platform.example.test:443/c.png", "https://platform.example.test:443/c.png"},
        {"nativeimage://cdn.other.example/c.png", "https://cdn.other.example/c.png"},
        {"nativeimage://127.0.0.1/c.png", "https://127.0.0.1/c.png"},
        {"nativeimage://platform.example.test:8443/c.png", std::nullopt},
        {"nativeimage://platform.example.test:8443/c.png", "https://platform.example.test:8443/c.png", 8443},
        {"nativeimage://127.0.0.1:22/x", std::nullopt, 8443},
        {"nativeimage://user@platform.example.test:8443/c.png", std::nullopt, 8443},
        {"nativeimage://127.0.0.1:22/x", std::nullopt},
        {"nativeimage://platform.example.test:80/c.png", std::nullopt},
        {"nativeimage://user:pass@host/x", std::nullopt},
        {"nativeimage://user@platform.example.test/c.png", std::nullopt},
        {"nativeimage://:pass@platform.example.test/c.png", std::nullopt},
        {"nativeimage://@platform.example.test/c.png", std::nullopt},
        {"nativeimage:relative/c.png", std::nullopt},
    };
    for (const auto& c : cases) {
        auto https = NativeImageSchemeHandler::binaryDataURL(url(c.address), c.platformPort);
        EXPECT_EQ(https ? std::optional<std::string>(https->absoluteString()) : std::nullopt, c.https) << c.address;
    }
}

}  // namespace
}  // namespace corvessa
