// The most recently used decoded images, by URL text, up to a fixed count. Internal to the UI library.
//
// Thread safety: none; its owner guards it.
#pragma once

#include "Platform/UI/Image.h"

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::ui {

class ImageMemoryCache {
public:
    // Keeps up to `capacity` images; 0 keeps none.
    explicit ImageMemoryCache(std::size_t capacity) : capacity_(capacity) {}
    ImageMemoryCache(const ImageMemoryCache&) = delete;
    ImageMemoryCache& operator=(const ImageMemoryCache&) = delete;

    // The image of `key`, now the most recently used; none when not cached.
    std::optional<Image> find(const std::string& key);
    // Stores or replaces the image of `key`, dropping the least recently used one beyond the capacity.
    void insert(const std::string& key, Image image);
    void clear();

private:
    using Entries = std::list<std::pair<std::string, Image>>;  // most recently used first

    const std::size_t capacity_;
    Entries entries_;
    std::unordered_map<std::string, Entries::iterator> index_;
};

}  // namespace platform::ui
