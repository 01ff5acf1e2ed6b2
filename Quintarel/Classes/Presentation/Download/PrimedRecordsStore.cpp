#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace quintarel {

using platform::foundation::JSON;

namespace {

constexpr auto kSaveInterval = std::chrono::seconds(1);

// Aborts, naming the function at `where`, unless `alone` holds the store's calls: its calls must not overlap.
// Unused in builds with NDEBUG.
[[maybe_unused]] void assertAlone(const std::unique_lock<std::mutex>& alone, std::source_location where) {
    if (alone.owns_lock()) return;
    std::fprintf(stderr, "%s:%u: %s was called while another call of the primed-records store was running\n",
                 where.file_name(), static_cast<unsigned>(where.line()), where.function_name());
    std::abort();
}

}  // namespace

PrimedRecordsStore::PrimedRecordsStore(std::shared_ptr<tessaline::Cache> cache,
                                       std::shared_ptr<platform::foundation::Clock> clock)
    : cache_(std::move(cache)), clock_(std::move(clock)) {}

std::optional<PrimedRecordMap> PrimedRecordsStore::restore() {
    const auto alone = aloneOrNot();
    DISPATCH_CHECK_CONTRACT(assertAlone, alone);
    if (!cache_) return std::nullopt;
    auto data = cache_->load(kCacheKey);
    if (!data) return std::nullopt;
    const auto json = platform::foundation::parseJSON(*data, true);
    if (!json || !json->is_object()) return std::nullopt;
    try {
        auto records = json->at("records").get<PrimedRecordMap>();
        text_.adopt(std::move(*data));
        revision_ = cache_->revision(kCacheKey);
        return records;
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

bool PrimedRecordsStore::save(const PrimedRecordMap& records) {
    const auto alone = aloneOrNot();
    DISPATCH_CHECK_CONTRACT(assertAlone, alone);
    return writeRecords(records);
}

bool PrimedRecordsStore::save(const PrimedRecords& primed) {
    const auto alone = aloneOrNot();
    DISPATCH_CHECK_CONTRACT(assertAlone, alone);
    return writePrimed(primed);
}

bool PrimedRecordsStore::saveAfterChunk(const PrimedRecordMap& records) {
    const auto alone = aloneOrNot();
    DISPATCH_CHECK_CONTRACT(assertAlone, alone);
    return isDue() && writeRecords(records);
}

bool PrimedRecordsStore::saveAfterChunk(const PrimedRecords& primed) {
    const auto alone = aloneOrNot();
    DISPATCH_CHECK_CONTRACT(assertAlone, alone);
    return isDue() && writePrimed(primed);
}

std::unique_lock<std::mutex> PrimedRecordsStore::aloneOrNot() { return std::unique_lock(calls_, std::try_to_lock); }

bool PrimedRecordsStore::writeRecords(const PrimedRecordMap& records) {
    return write([&] { return text_.update(records); });
}

bool PrimedRecordsStore::writePrimed(const PrimedRecords& primed) {
    return write([&] {
        return primed.records.read([this](const PrimedRecordMap& records) { return text_.update(records); });
    });
}

bool PrimedRecordsStore::isDue() const { return !lastSave_ || clock_->uptime() - *lastSave_ >= kSaveInterval; }

bool PrimedRecordsStore::write(const std::function<bool()>& update) {
    lastSave_ = clock_->uptime();
    if (!cache_) return false;
    // The cache is shared, and anyone may clear it (the host's reset does): an unchanged text is left
    // unwritten only while the cache holds it, which the entry's revision tells without reading it back.
    if (!update() && holdsText()) return true;
    const bool saved = cache_->savePieces(text_.pieces(), kCacheKey);
    revision_ = saved ? cache_->revision(kCacheKey) : std::nullopt;
    return saved;
}

bool PrimedRecordsStore::holdsText() {
    if (revision_ && cache_->revision(kCacheKey) == revision_) return true;
    // The cache cannot tell (or the entry changed): what it holds is compared with the text.
    const auto stored = cache_->load(kCacheKey);
    if (!stored || !text_.matches(*stored)) return false;
    revision_ = cache_->revision(kCacheKey);
    return true;
}

}  // namespace quintarel
