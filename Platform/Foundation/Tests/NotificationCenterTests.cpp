/*
 * Exercises the centre's contract: observers are chosen by name and sender, called in the order
 * they were added, and may add, remove or post from inside a call. Further tests post from several
 * threads while registrations come and go, and check that the shared default centre is one
 * instance that survives process exit. Most tests use a centre of their own, so their observers do
 * not reach each other.
 */
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace platform::foundation {
namespace {

TEST(NotificationCenterTest, DeliversByNameAndSenderInOrder) {
    NotificationCenter center;
    int senderA = 0;
    int senderB = 0;
    std::vector<std::string> calls;
    center.addObserver("changed", [&](const Notification& n) { calls.push_back("first " + n.userInfo.dump()); });
    // The sender given here limits the observer to posts from senderA; the post from senderB below
    // skips it.
    center.addObserver(
        "changed", [&](const Notification&) { calls.push_back("fromA"); }, &senderA);
    // An empty name observes posts of every name, "unobserved" included.
    center.addObserver("", [&](const Notification& n) { calls.push_back("all " + n.name); });
    center.addObserver("other", [&](const Notification&) { calls.push_back("other"); });

    center.post("changed", JSON{{"id", 1}}, &senderA);
    EXPECT_EQ(calls, (std::vector<std::string>{R"(first {"id":1})", "fromA", "all changed"}));
    calls.clear();
    center.post("changed", nullptr, &senderB);
    EXPECT_EQ(calls, (std::vector<std::string>{"first null", "all changed"}));
    calls.clear();
    center.post("unobserved");
    EXPECT_EQ(calls, (std::vector<std::string>{"all unobserved"}));
}

TEST(NotificationCenterTest, ObserversMayChangeTheCentreWhileAPostRuns) {
    NotificationCenter center;
    int firstCalls = 0;
    int secondCalls = 0;
    int nestedCalls = 0;
    NotificationCenter::Token first = 0;
    NotificationCenter::Token second = 0;
    // The token is captured by reference because it is assigned after addObserver returns; by the
    // time the observer runs it holds the real value.
    first = center.addObserver("tick", [&](const Notification&) {
        ++firstCalls;
        center.removeObserver(first);
        center.removeObserver(second);  // removed before its turn in this post: not called
        center.addObserver("nested", [&](const Notification&) { ++nestedCalls; });
        center.post("nested");  // no deadlock: observers run outside the lock
    });
    second = center.addObserver("tick", [&](const Notification&) { ++secondCalls; });
    EXPECT_NE(first, 0u);

    // The first post removes both "tick" observers, so the second post reaches neither, and
    // "nested" is posted once.
    center.post("tick");
    center.post("tick");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(nestedCalls, 1);
    // A token that was not handed out is ignored.
    center.removeObserver(12345);
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrationsLoseNothing) {
    NotificationCenter center;
    std::atomic<int> delivered{0};
    center.addObserver("work", [&](const Notification&) { ++delivered; });
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i) center.post("work");
        });
    }
    // Registrations change while the posts run. These observers do not touch the counter, so the
    // total stays 4 * 500 = 2000.
    threads.emplace_back([&] {
        for (int i = 0; i < kPosts; ++i) {
            center.removeObserver(center.addObserver("work", [](const Notification&) {}));
        }
    });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(delivered, kThreads * kPosts);
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

// The default centre outlives every other static: at exit its registrations are never torn down, so an
// object destroyed with the statics may still sign off from it. The observer's capture would end the
// process with code 3 if the centre were destroyed.
TEST(NotificationCenterDeathTest, TheDefaultCentreIsNotDestroyedAtExit) {
    // Held through a shared pointer because copying or moving the observer must not destroy a
    // probe: one captured by value would end the process as soon as a temporary copy went away.
    struct EndsTheProcessWhenDestroyed {
        ~EndsTheProcessWhenDestroyed() { std::_Exit(3); }
    };
    // The statement runs in a child process. std::exit runs the destructors of statics, which
    // _Exit would skip, so code 0 shows that the probe was still held.
    EXPECT_EXIT(
        {
            NotificationCenter::defaultCenter().addObserver(
                "exit.probe", [probe = std::make_shared<EndsTheProcessWhenDestroyed>()](const Notification&) {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::foundation
