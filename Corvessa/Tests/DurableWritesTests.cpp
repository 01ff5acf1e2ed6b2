// Writes to several stores made durable together: every store's deferral ends and a failing store is
// reported, also when the writes throw.
#include "Corvessa/Common/DurableWrites.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace corvessa {
namespace {

// A store that records whether its writes are deferred and whose flush may fail.
class FlushingStore : public testing::InMemoryKeyValueStore {
public:
    explicit FlushingStore(bool flushFails) : flushFails_(flushFails) {}
    // Counts only writes made between deferDurability and makeDurable, so a write after the flush
    // leaves the count as it was.
    void setValue(const std::string& value, const std::string& key) override {
        if (deferring_) ++deferredWrites;
        InMemoryKeyValueStore::setValue(value, key);
    }
    void deferDurability() override { deferring_ = true; }
    // The deferral ends even when the flush reports a failure, so a failing store is not left
    // deferring.
    bool makeDurable() override {
        deferring_ = false;
        ++flushes;
        return !flushFails_;
    }

    std::atomic<int> deferredWrites{0};
    std::atomic<int> flushes{0};

private:
    const bool flushFails_;
    std::atomic<bool> deferring_{false};
};

TEST(DurableWritesTests, StoresAreFlushedOnceAfterTheirDeferredWritesAndFailuresAreReported) {
    struct Case {
        const char* name;
        std::vector<bool> flushFails;
        bool writesThrow;
        // The expected result when the writes return normally; it goes unchecked when they throw,
        // as there is no result then.
        bool durable;
    };
    const std::vector<Case> cases{
        {"all flush", {false, false, false}, false, true},
        {"one store fails", {false, true, false}, false, false},
        {"writes throw", {false, false}, true, true},
        {"one store", {false}, false, true},
        {"no store", {}, false, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Both lists hold the same objects: this one keeps the counters within reach, the other is
        // what writeDurablyTogether takes.
        std::vector<std::shared_ptr<FlushingStore>> flushing;
        std::vector<std::shared_ptr<KeyValueStore>> stores;
        for (bool fails : testCase.flushFails) {
            flushing.push_back(std::make_shared<FlushingStore>(fails));
            stores.push_back(flushing.back());
        }
        auto writes = [&] {
            for (const auto& store : stores) store->setValue("v", "k");
            // Thrown after each store has had its write, so the counts checked below are 1 in this
            // case too.
            if (testCase.writesThrow) throw std::runtime_error("write failed");
        };
        if (testCase.writesThrow) {
            EXPECT_THROW(writeDurablyTogether(stores, writes), std::runtime_error);
        } else {
            // With no stores there is nothing to fail, and the result is true. In the one-failure
            // case a single false among three flushes makes it false.
            EXPECT_EQ(writeDurablyTogether(stores, writes), testCase.durable);
        }
        for (const auto& store : flushing) {
            EXPECT_EQ(store->deferredWrites, 1);
            // Exactly one flush per store, also after a failing neighbour or a throw: one failure
            // must not keep the remaining stores from being flushed.
            EXPECT_EQ(store->flushes, 1);
            store->setValue("w", "after");
            EXPECT_EQ(store->deferredWrites, 1) << "the deferral ended";
        }
    }
}

}  // namespace
}  // namespace corvessa
