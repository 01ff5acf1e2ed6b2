#include "Platform/UI/Testing/FakeImageLoader.h"
#include "Platform/UI/Tests/ImageLoadAnswers.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using tests::ImageLoadAnswers;

TEST(FakeImageLoaderTest, RecordsRequestsWithTheRealCookieRule) {
    ImageLoadAnswers answers;  // outlives the loader, which answers what is left as it goes
    FakeImageLoader loader;
    loader.setDefaultHeader("User-Agent", "TestClient/2.0");
    loader.setCookie("org.example.com", "sid", "token", 3600s);
    struct Case {
        const char* url;
        bool asks;
        bool cookieSent;
    };
    const std::vector<Case> cases{
        {"https://org.example.com/a.png", true, true},      {"https://org.example.com/b.png", false, false},
        {"http://org.example.com/c.png", true, false},      {"https://cdn.example.com/d.png", true, false},
        {"https://sub.org.example.com/e.png", true, false},
    };
    for (const auto& c : cases) loader.load(c.url, {c.asks}, answers.completion(c.url));
    loader.load("mailto:someone@example.com", {true}, answers.completion("not http"));
    ASSERT_EQ(loader.requests().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& request = loader.requests()[i];
        EXPECT_EQ(request.url, cases[i].url);
        EXPECT_EQ(request.options.sendsStoredCookies, cases[i].asks);
        EXPECT_EQ(request.cookieSent, cases[i].cookieSent) << request.url;
        EXPECT_EQ(request.headers.count("Cookie"), cases[i].cookieSent ? 1u : 0u) << request.url;
        EXPECT_EQ(request.headers.at("User-Agent"), "TestClient/2.0");
    }
    EXPECT_EQ(loader.requests()[0].headers.at("Cookie"), "sid=token");
    ASSERT_TRUE(answers.waitFor({"not http"}));
    EXPECT_EQ(answers.only("not http"), std::nullopt);
}

TEST(FakeImageLoaderTest, ResolveAndCancelAnswerOnTheMainQueueOnce) {
    ImageLoadAnswers answers;
    FakeImageLoader loader;
    const std::string url = "https://org.example.com/photo.png";
    loader.load(url, {}, answers.completion("first"));
    const auto cancelled = loader.load(url, {}, answers.completion("cancelled"));
    loader.load("https://org.example.com/other.png", {}, answers.completion("other"));
    loader.cancel(cancelled);
    loader.resolve(url, Image::system("photo"));
    EXPECT_FALSE(answers.answered("first"));  // posted, not run
    ASSERT_TRUE(answers.waitFor({"first", "cancelled"}));
    EXPECT_EQ(answers.only("first")->name(), "photo");
    EXPECT_EQ(answers.only("cancelled"), std::nullopt);
    EXPECT_FALSE(answers.answered("other"));
    loader.resolve(url, Image());  // nothing waits for it any more
    loader.cancel(cancelled);
    answers.expectEachAnsweredOnce();
}

}  // namespace
}  // namespace platform::ui
