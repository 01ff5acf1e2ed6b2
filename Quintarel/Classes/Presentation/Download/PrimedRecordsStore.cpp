#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"

#include "Platform/Foundation/JSON.h"

#include <chrono>

namespace quintarel {

using platform::foundation::JSON;

namespace {

constexpr auto kSaveInterval = std::chrono::seconds(1);

}  // namespace

PrimedRecordsStore::PrimedRecordsStore(std::shared_ptr<tessaline::Cache> cache,
                                       std::shared_ptr<platform::foundation::Clock> clock)
    : cache_(std::move(cache)), clock_(std::move(clock)) {}

std::optional<PrimedRecordMap> PrimedRecordsStore::restore() {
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
    return write([&] { return text_.update(records); });
}

bool PrimedRecordsStore::save(const PrimedRecords& primed) {
    return write([&] {
        return primed.records.read([this](const PrimedRecordMap& records) { return text_.update(records); });
    });
}

bool PrimedRecordsStore::saveAfterChunk(const PrimedRecordMap& records) { return isDue() && save(records); }

bool PrimedRecordsStore::saveAfterChunk(const PrimedRecords& primed) { return isDue() && save(primed); }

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
