/*
 * Pairs a list ordered by use with an index of iterators into it; insertion and removal must
 * change both together.
 */
#include "Platform/UI/ImageMemoryCache.h"

namespace platform::ui {

std::optional<Image> ImageMemoryCache::find(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->second;
}

void ImageMemoryCache::insert(const std::string& key, Image image) {
    if (capacity_ == 0) return;
    if (const auto found = index_.find(key); found != index_.end()) {
        found->second->second = std::move(image);
        entries_.splice(entries_.begin(), entries_, found->second);
        return;
    }
    entries_.emplace_front(key, std::move(image));
    index_[key] = entries_.begin();
    if (entries_.size() > capacity_) {
        // The index entry goes first because its key is read from the node that pop_back destroys.
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

void ImageMemoryCache::clear() {
    index_.clear();
    entries_.clear();
}

}  // namespace platform::ui
