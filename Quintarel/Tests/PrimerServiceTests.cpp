#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace quintarel {
namespace {

// Counts the time notices, which end every sync.
class SyncEndListener : public PrimerListener {
public:
    void statusUpdated(const std::shared_ptr<PrimingProgressStatus>&) override {}
    void primedRecordsUpdated(const std::shared_ptr<PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string& text) override {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
    }
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return texts_.size() >= count; });
        return texts_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

TEST(PrimerServiceTest, SyncsAskedBeforeConfigurationRunAfterItAndAFailedSyncStoresNoTime) {
    auto primer = QuintarelPrimer::make();
    auto listener = std::make_shared<SyncEndListener>();
    primer->addListener(listener);
    primer->performSync();
    primer->performSync();
    auto cache = std::make_shared<testsupport::InMemoryCache>();
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    primer->configure(testing::makePlatformAPI(cache, logger));  // no network: every sync fails
    EXPECT_EQ(listener->waitFor(2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(primer->primerStatus(),
              PrimingStatus::error(QuintarelError::other(platform::foundation::makeError(QuintarelError::unknown()))));
    EXPECT_FALSE(cache->load("offline.lastsync"));
    EXPECT_TRUE(logger->contains("No network API available", tessaline::LogLevel::error));
}

}  // namespace
}  // namespace quintarel
