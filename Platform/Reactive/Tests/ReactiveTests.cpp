/*
 * Checks the order, number and lifetime of the events that publishers, subjects, futures and
 * published fields deliver. Most tests attach a Recording to a publisher, push events by hand and
 * compare the collected text with the exact sequence expected. Source stands in for a custom
 * publisher and counts how often its cancel closure runs. Subscriptions are held in locals,
 * because dropping one cancels it. Delivery is synchronous except through receiveOn, whose tests
 * must drain the main queue before handlers run.
 */
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Reactive/AnyCancellable.h"
#include "Platform/Reactive/CurrentValueSubject.h"
#include "Platform/Reactive/Future.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/PassthroughSubject.h"
#include "Platform/Reactive/Publisher.h"
#include "Platform/Reactive/Published.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace platform::reactive {
namespace {

using platform::dispatch::DispatchQueue;
using platform::dispatch::MainQueue;
using platform::foundation::GenericError;
using platform::foundation::makeError;
using platform::foundation::Result;

// Everything one sink received, as text: values as themselves, "finished", or "failure:<description>".
template <class T>
struct Recording {
    // The handlers capture this Recording by address, so it must stay in place and outlive the
    // returned subscription. Declaring it before the subscription ensures that, since locals are
    // destroyed in reverse order. The vector has no lock, so events must not arrive from two
    // threads at once.
    AnyCancellable sinkTo(const Publisher<T>& publisher) {
        return publisher.sink(
            [this](const T& value) { events.push_back(std::to_string(value)); },
            [this](const Completion& completion) {
                events.push_back(completion.isFinished() ? "finished" : "failure:" + completion.error()->description());
            });
    }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// A custom publisher as a data source would build it: every subscriber gets its own subscription,
// whose cancel runs an unsubscribe closure.
struct Source {
    Publisher<int> publisher() {
        return Publisher<int>::create([this](Subscriber<int> subscriber) {
            // The kept copy shares the subscription's state, so a test can push events by index,
            // in order of subscription, and can still query a subscriber after its sink was
            // cancelled.
            subscribers.push_back(subscriber);
            return std::function<void()>([this] { ++unsubscribes; });
        });
    }
    std::vector<Subscriber<int>> subscribers;
    int unsubscribes = 0;
};

TEST(PublisherTest, EachSubscriberGetsItsOwnSubscription) {
    Source source;
    auto publisher = source.publisher();
    Recording<int> first, second;
    auto firstSubscription = first.sinkTo(publisher);
    auto secondSubscription = second.sinkTo(publisher);
    ASSERT_EQ(source.subscribers.size(), 2u);
    // The identifier is the address of the shared state, and both states are alive here, so two
    // equal addresses would mean one shared subscription.
    EXPECT_NE(source.subscribers[0].identifier(), source.subscribers[1].identifier());

    source.subscribers[0].receive(1);
    source.subscribers[1].receive(2);
    EXPECT_EQ(first.events, Events{"1"});
    EXPECT_EQ(second.events, Events{"2"});
}

TEST(PublisherTest, CancelStopsDeliveryAndRunsTheClosureOnce) {
    Source source;
    Recording<int> recording;
    auto subscription = recording.sinkTo(source.publisher());
    auto subscriber = source.subscribers.at(0);
    subscriber.receive(1);

    subscription.cancel();
    // The first cancel sets the flag and takes the action out of the state, so this second call
    // returns early and the count stays at 1.
    subscription.cancel();
    subscriber.receive(2);
    subscriber.receive(Completion::finished());

    EXPECT_EQ(recording.events, Events{"1"});
    EXPECT_EQ(source.unsubscribes, 1);
    EXPECT_TRUE(subscriber.isCancelled());
    { auto dropped = recording.sinkTo(source.publisher()); }
    // The subscription dropped in the block above was a second one, cancelled by its destructor,
    // which raises the count from 1 to 2.
    EXPECT_EQ(source.unsubscribes, 2);
}

TEST(PublisherTest, ValuesAfterAFailureStillArrive) {
    Source source;
    Recording<int> recording;
    auto subscription = recording.sinkTo(source.publisher());
    auto subscriber = source.subscribers.at(0);
    subscriber.receive(1);
    subscriber.receive(Completion::failure(makeError(GenericError("adapter failed"))));
    // Only cancel() drops the handlers. The failure leaves them in place, so this value is still
    // delivered.
    subscriber.receive(2);
    EXPECT_EQ(recording.events, (Events{"1", "failure:adapter failed", "2"}));
}

TEST(AnyCancellableTest, ContainersKeepSubscriptionsAliveUntilRemoved) {
    int cancels = 0;
    std::vector<AnyCancellable> list;
    std::set<AnyCancellable> set;
    std::unordered_set<AnyCancellable> hashed;
    AnyCancellable([&] { ++cancels; }).store(list);
    AnyCancellable([&] { ++cancels; }).store(set);
    hashed.insert(AnyCancellable([&] { ++cancels; }));
    AnyCancellable moved([&] { ++cancels; });
    AnyCancellable target = std::move(moved);
    // The action went to target with the move, so cancelling the moved-from object must not run
    // it.
    moved.cancel();
    EXPECT_EQ(cancels, 0);

    list.clear();
    set.clear();
    hashed.clear();
    EXPECT_EQ(cancels, 3);
    // Assigning over a live subscription cancels the one it held, which adds the fourth cancel to
    // the three from the containers.
    target = AnyCancellable();
    EXPECT_EQ(cancels, 4);
}

TEST(SubjectTest, PassthroughSubjectEndsWithTheFirstCompletion) {
    PassthroughSubject<int> subject;
    subject.send(0);  // nobody listens yet
    Recording<int> early, late;
    auto earlySubscription = early.sinkTo(subject.publisher());
    subject.send(1);
    subject.sendCompletion(Completion::finished());
    // The stored completion makes this send and the failure after it return early. The late
    // subscriber is then given the stored completion, not the ignored one.
    subject.send(2);
    subject.sendCompletion(Completion::failure(makeError(GenericError("ignored"))));
    auto lateSubscription = late.sinkTo(subject.publisher());

    EXPECT_EQ(early.events, (Events{"1", "finished"}));
    EXPECT_EQ(late.events, Events{"finished"});
}

TEST(SubjectTest, CurrentValueSubjectReplaysItsValueToNewSubscribers) {
    CurrentValueSubject<int> subject(1);
    subject.send(2);
    Recording<int> recording;
    // Subscribing replays only the latest value, so the recording starts with 2 and never sees the
    // initial 1.
    auto subscription = recording.sinkTo(subject.publisher());
    subject.send(3);
    EXPECT_EQ(subject.value(), 3);
    EXPECT_EQ(recording.events, (Events{"2", "3"}));
}

TEST(SubjectTest, SendsFromManyThreadsReachEverySubscriber) {
    PassthroughSubject<int> subject;
    // Handlers run on the sending threads, so up to four may increment this at once and it has to
    // be atomic.
    std::atomic<int> received{0};
    auto subscription = subject.sink([&](int) { ++received; });
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            for (int i = 0; i < 500; ++i) subject.send(i);
        });
    }
    // Adds and removes subscribers while the senders take their snapshots. The steady subscription
    // must still get all 4 x 500 = 2000 values.
    std::thread churn([&] {
        for (int i = 0; i < 200; ++i) subject.sink([](int) {}).cancel();
    });
    for (auto& sender : senders) sender.join();
    churn.join();
    EXPECT_EQ(received.load(), 2000);
}

TEST(FutureTest, RunsAtOnceAndKeepsTheFirstResultForLateSubscribers) {
    int bodyRuns = 0;
    Future<int>::Promise promise;
    Future<int> future([&](Future<int>::Promise p) {
        ++bodyRuns;
        // Keeping the promise past the body lets the test settle the future later. The promise
        // holds the shared state itself, not the Future object.
        promise = std::move(p);
    });
    EXPECT_EQ(bodyRuns, 1);

    Recording<int> early, cancelled, late;
    auto earlySubscription = early.sinkTo(future);
    auto cancelledSubscription = cancelled.sinkTo(future);
    cancelledSubscription.cancel();
    // The waiting subscriber is called on this thread, and the join makes its events visible
    // before they are compared. The cancelled one was already removed from the waiting map.
    std::thread([&] { promise(Result<int>::success(7)); }).join();
    promise(Result<int>::success(8));
    promise(Result<int>::failure(makeError(GenericError("late"))));
    auto lateSubscription = late.sinkTo(future);

    EXPECT_EQ(early.events, (Events{"7", "finished"}));
    EXPECT_TRUE(cancelled.events.empty());
    EXPECT_EQ(late.events, (Events{"7", "finished"}));
    ASSERT_TRUE(future.result().has_value());
    EXPECT_EQ(future.result()->value(), 7);
}

// The promise is called inside the constructor, before anyone can subscribe, so both sinks get the
// failure during the sink call itself.
TEST(FutureTest, FailureReachesEverySubscriber) {
    Future<int> future(
        [](Future<int>::Promise promise) { promise(Result<int>::failure(makeError(GenericError("no records")))); });
    Recording<int> first, second;
    auto a = first.sinkTo(future);
    auto b = second.sinkTo(future.publisher());
    EXPECT_EQ(first.events, Events{"failure:no records"});
    EXPECT_EQ(second.events, Events{"failure:no records"});
}

class ReceiveOnTest : public ::testing::Test {
protected:
    // Runs blocks a test left on the shared main queue, so they don't carry over into the next
    // test.
    void TearDown() override { MainQueue::drain(); }
};

TEST_F(ReceiveOnTest, DeliversInOrderOnTheGivenQueueOnly) {
    auto main = DispatchQueue::main();
    PassthroughSubject<int> subject;
    std::vector<std::string> events;
    bool allOnMain = true;
    auto subscription = subject.publisher().receiveOn(main).sink(
        [&](int value) {
            allOnMain = allOnMain && main->isCurrent();
            events.push_back(std::to_string(value));
        },
        [&](const Completion&) {
            allOnMain = allOnMain && main->isCurrent();
            events.push_back("finished");
        });

    // Joining before 4 is sent fixes the order across the two threads, so the expected sequence is
    // exact.
    std::thread([&] {
        for (int i = 1; i <= 3; ++i) subject.send(i);
    }).join();
    subject.send(4);
    subject.sendCompletion(Completion::finished());
    // Even the events sent from the test's own thread are only queued, so nothing has arrived
    // before the drain.
    EXPECT_TRUE(events.empty());

    MainQueue::drain();
    EXPECT_EQ(events, (Events{"1", "2", "3", "4", "finished"}));
    EXPECT_TRUE(allOnMain);
}

TEST_F(ReceiveOnTest, CancelDropsEventsStillQueued) {
    Source source;
    std::vector<int> values;
    auto subscription =
        source.publisher().receiveOn(DispatchQueue::main()).sink([&](int value) { values.push_back(value); });
    source.subscribers.at(0).receive(1);
    // Value 1 is already queued. Cancelling drops the downstream handlers, so the queued block
    // finds none to call, and also cancels the inner upstream subscription, which runs the closure
    // of Source once.
    subscription.cancel();
    MainQueue::drain();
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(source.unsubscribes, 1);
}

class Counter : public ObservableObject {
public:
    // The base class is built before this member and destroyed after it, so the owner reference is
    // valid for the field's whole life.
    Published<int> count{*this, 0};
};

TEST(ObservableObjectTest, WillChangeFiresBeforeEveryWriteEvenOfAnEqualValue) {
    Counter counter;
    // Holds the field's value as read inside each announcement. Reading there doesn't deadlock,
    // because the announcement is sent before the field's lock is taken.
    std::vector<int> seenAtWillChange;
    auto willChange =
        counter.objectWillChange().sink([&](std::monostate) { seenAtWillChange.push_back(counter.count.get()); });
    Recording<int> values;
    auto valueSubscription = values.sinkTo(counter.count.publisher());

    counter.count = 1;
    counter.count = 1;
    counter.count.set(2);
    counter.count.modify([](int& value) { value += 5; });

    // Four writes give four announcements, each showing the value before its write: 0, 1, 1, 2.
    // The field's own publisher replays 0 first and then sends the new values, ending with 2 + 5 =
    // 7.
    EXPECT_EQ(seenAtWillChange, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(values.events, (Events{"0", "1", "1", "2", "7"}));
    EXPECT_EQ(counter.count.get(), 7);
    EXPECT_EQ(counter.count.read([](const int& value) { return value * 2; }), 14);
}

}  // namespace
}  // namespace platform::reactive
