#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Almsbury/Interfaces/DestinationPrimerAggregatorError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace almsbury {
namespace {

using platform::foundation::GenericError;
using platform::foundation::makeError;
using platform::foundation::Result;

// Upper limit for each wait, so a completion that never comes fails the test instead of hanging
// it.
constexpr auto kSafetyNet = std::chrono::seconds(10);

// Waits for calls and hands their completions to the test, which finishes them in the order it wants.
class HeldPrimer : public DestinationPriming {
public:
    // Stores the completion and returns without calling it, which keeps the request open until the
    // test calls finish.
    void prime(const std::vector<tessaline::AnyDestination>& destinations,
               const std::optional<std::string>& transactionID, Completion completion) override {
        std::lock_guard lock(mutex_);
        transactionIDs_.push_back(transactionID);
        destinationCounts_.push_back(destinations.size());
        completions_.push_back(std::move(completion));
        changed_.notify_all();
    }

    // Blocks until the primer has been called `count` times in all.
    bool waitForCalls(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Returns false when the time runs out. The predicate looks at the stored completions, so
        // calls that came before the wait count too.
        return changed_.wait_for(lock, kSafetyNet, [&] { return completions_.size() >= count; });
    }
    // `call` is the zero-based index in order of arrival; at() throws if that call has not come
    // yet.
    void finish(std::size_t call, Result<void> result) {
        Completion completion;
        {
            std::lock_guard lock(mutex_);
            // Copied, not moved, so the same call can be finished a second time to test repeated
            // completions.
            completion = completions_.at(call);
        }
        // Runs outside the lock, since the last finish of a request goes on into the test's own
        // completion.
        completion(std::move(result));
    }
    std::size_t calls() {
        std::lock_guard lock(mutex_);
        return completions_.size();
    }
    std::vector<std::optional<std::string>> transactionIDs() {
        std::lock_guard lock(mutex_);
        return transactionIDs_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Completion> completions_;
    std::vector<std::optional<std::string>> transactionIDs_;
    std::vector<std::size_t> destinationCounts_;
};

// Implements only the operation without a transaction id.
class PlainPrimer : public DestinationPriming {
public:
    using DestinationPriming::prime;
    void prime(const std::vector<tessaline::AnyDestination>& destinations, Completion completion) override {
        // Both values are written before the completion runs, so a test that has waited for the
        // outcome reads the final numbers.
        calls += 1;
        lastCount = destinations.size();
        completion(Result<void>::success());
    }
    std::atomic<int> calls = 0;
    std::atomic<std::size_t> lastCount = 0;
};

class ThrowingPrimer : public DestinationPriming {
public:
    void prime(const std::vector<tessaline::AnyDestination>&, const std::optional<std::string>&, Completion) override {
        // Throws without touching its completion, so the request can end only through the
        // aggregator's catch block.
        throw GenericError("primer broke");
    }
};

// The outcome of one request, waited for with a safety net.
class Outcome {
public:
    // The callback keeps a bare pointer to this Outcome, which must therefore outlive the request.
    DestinationPriming::Completion completion() {
        return [this](Result<void> result) {
            std::lock_guard lock(mutex_);
            ++calls_;
            // Replaces an earlier result, while calls_ goes on counting; a test detects a repeated
            // completion by the count.
            result_.emplace(std::move(result));
            // Notifying under the lock keeps the waiter from returning, and destroying this
            // object, while notify_all is still running.
            changed_.notify_all();
        };
    }
    bool isDone() {
        std::lock_guard lock(mutex_);
        return result_.has_value();
    }
    Result<void> wait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kSafetyNet, [&] { return result_.has_value(); });
        EXPECT_TRUE(result_.has_value());
        // EXPECT_TRUE does not stop the function, so a timeout still needs a value: a failure that
        // says so.
        return result_.value_or(Result<void>::failure(makeError(GenericError("timed out"))));
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Result<void>> result_;
    int calls_ = 0;
};

TEST(DestinationPrimerAggregatorServiceTest, IdentifierAndEmptyRequest) {
    EXPECT_EQ(DestinationPrimerAggregatorService::serviceIdentifier(),
              tessaline::ServiceIdentifier("DestinationPrimerAggregatorService", 1));
    DestinationPrimerAggregatorService aggregator;
    Outcome outcome;
    aggregator.prime({}, std::string("tx"), outcome.completion());
    // Holds without waiting because, with no primers, the completion runs inside prime.
    EXPECT_TRUE(outcome.isDone());
    EXPECT_TRUE(outcome.wait().isSuccess());
    EXPECT_EQ(DestinationPrimerAggregatorError(), DestinationPrimerAggregatorError());
}

TEST(DestinationPrimerAggregatorServiceTest, FirstFailureInCompletionOrderWinsAfterAllFinish) {
    DestinationPrimerAggregatorService aggregator;
    auto first = std::make_shared<HeldPrimer>();
    auto second = std::make_shared<HeldPrimer>();
    auto third = std::make_shared<HeldPrimer>();
    aggregator.add(first);
    aggregator.add(second);
    aggregator.add(third);

    Outcome outcome;
    aggregator.prime({tessaline::AnyDestination()}, std::string("tx-1"), outcome.completion());
    // Each primer must hold its call before finish(0) below can find a completion at index 0.
    ASSERT_TRUE(first->waitForCalls(1) && second->waitForCalls(1) && third->waitForCalls(1));

    second->finish(0, Result<void>::failure(makeError(GenericError("B"))));
    first->finish(0, Result<void>::failure(makeError(GenericError("A"))));
    EXPECT_FALSE(outcome.isDone());  // the slow primer is still running, not cancelled
    third->finish(0, Result<void>::success());

    auto result = outcome.wait();
    ASSERT_TRUE(result.isFailure());
    // B wins although `first` was added earlier: the order of finishing decides, not the order of
    // registration.
    EXPECT_EQ(result.error()->description(), "B");
    EXPECT_EQ(first->transactionIDs(), (std::vector<std::optional<std::string>>{"tx-1"}));

    first->finish(0, Result<void>::success());  // a second completion of a primer is ignored
    EXPECT_EQ(outcome.calls(), 1);
}

TEST(DestinationPrimerAggregatorServiceTest, DuplicatesRemovalAndSnapshotPerRequest) {
    DestinationPrimerAggregatorService aggregator;
    auto twice = std::make_shared<HeldPrimer>();
    auto late = std::make_shared<HeldPrimer>();
    aggregator.add(twice);
    aggregator.add(twice);
    aggregator.remove(std::make_shared<HeldPrimer>());  // never added: nothing changes
    EXPECT_EQ(aggregator.aggregators().size(), 2u);

    Outcome running;
    aggregator.prime({}, std::nullopt, running.completion());
    // One object listed twice gets two calls, with completions at index 0 and 1, and the request
    // needs both.
    ASSERT_TRUE(twice->waitForCalls(2));
    aggregator.add(late);  // not part of the running request
    twice->finish(0, Result<void>::success());
    twice->finish(1, Result<void>::success());
    EXPECT_TRUE(running.wait().isSuccess());
    EXPECT_EQ(late->calls(), 0u);

    // Removes both entries of `twice` at once, leaving just `late`.
    aggregator.remove(twice);
    EXPECT_EQ(aggregator.aggregators(), (std::vector<std::shared_ptr<DestinationPriming>>{late}));
}

TEST(DestinationPrimerAggregatorServiceTest, DefaultsReachPlainPrimersAndAggregatorDefaultAsksNobody) {
    DestinationPrimerAggregatorService aggregator;
    auto plain = std::make_shared<PlainPrimer>();
    aggregator.add(plain);

    Outcome direct;
    // The overload without a transaction id is not overridden by the aggregator, so the base class
    // answers with success and `plain` stays at 0 calls.
    static_cast<DestinationPriming&>(aggregator).prime({tessaline::AnyDestination()}, direct.completion());
    EXPECT_TRUE(direct.wait().isSuccess());
    EXPECT_EQ(plain->calls, 0);

    Outcome fanned;
    // Goes through the aggregator's override to the primer's inherited three-argument prime, which
    // drops "tx" and forwards both destinations to PlainPrimer, hence a lastCount of 2.
    aggregator.prime({tessaline::AnyDestination(), tessaline::AnyDestination()}, std::string("tx"),
                     fanned.completion());
    EXPECT_TRUE(fanned.wait().isSuccess());
    EXPECT_EQ(plain->calls, 1);
    EXPECT_EQ(plain->lastCount, 2u);
}

TEST(DestinationPrimerAggregatorServiceTest, ThrowingPrimerCountsAsFailure) {
    DestinationPrimerAggregatorService aggregator;
    aggregator.add(std::make_shared<ThrowingPrimer>());
    aggregator.add(std::make_shared<PlainPrimer>());
    Outcome outcome;
    aggregator.prime({}, std::nullopt, outcome.completion());
    // The two primers may finish in either order: a success never clears the stored error, so the
    // result is a failure both ways.
    auto result = outcome.wait();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error()->description(), "primer broke");
    EXPECT_EQ(outcome.calls(), 1);
}

}  // namespace
}  // namespace almsbury
