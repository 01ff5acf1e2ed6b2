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

std::optional<PrimedRecordMap> PrimedRecordsStore::restore() const {
    if (!cache_) return std::nullopt;
    const auto data = cache_->load(kCacheKey);
    if (!data) return std::nullopt;
    const auto json = platform::foundation::parseJSON(*data, true);
    if (!json || !json->is_object()) return std::nullopt;
    try {
        return json->at("records").get<PrimedRecordMap>();
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

std::string PrimedRecordsStore::encode(const PrimedRecordMap& records) {
    // Written note by note: the whole map is never held as one JSON value.
    platform::foundation::JSONTextWriter writer;
    writer.beginObject();
    writer.key("records");
    writer.beginObject();
    for (const auto& [type, notes] : records) {
        writer.key(type);
        writer.beginArray();
        for (const auto& note : notes) writer.value(note);
        writer.endArray();
    }
    writer.endObject();
    writer.endObject();
    return writer.take();
}

bool PrimedRecordsStore::save(const PrimedRecordMap& records) {
    return write([&] { return encode(records); });
}

bool PrimedRecordsStore::save(const PrimedRecords& primed) {
    return write([&] { return primed.records.read([](const PrimedRecordMap& records) { return encode(records); }); });
}

bool PrimedRecordsStore::saveAfterChunk(const PrimedRecordMap& records) {
    if (!isDue()) return false;
    save(records);
    return true;
}

bool PrimedRecordsStore::saveAfterChunk(const PrimedRecords& primed) {
    if (!isDue()) return false;
    save(primed);
    return true;
}

bool PrimedRecordsStore::isDue() const { return !lastSave_ || clock_->uptime() - *lastSave_ >= kSaveInterval; }

bool PrimedRecordsStore::write(const std::function<std::string()>& encoded) {
    lastSave_ = clock_->uptime();
    if (!cache_) return false;
    return cache_->save(encoded(), kCacheKey);
}

}  // namespace quintarel
