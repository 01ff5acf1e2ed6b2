#include "Platform/Declarative/Internal/ModifierList.h"

#include "Platform/Declarative/Modifiers.h"

#include <algorithm>

namespace platform::declarative::internal {

namespace {

// Bodies chain several modifiers on most elements: a new list starts with room for a few.
constexpr std::size_t kFirstCapacity = 4;

}  // namespace

void ModifierList::add(Modifier&& modifier) {
    if (items_ != nullptr && !shared_.load(std::memory_order_relaxed)) {
        items_->push_back(std::move(modifier));
        return;
    }
    auto items = std::make_shared<std::vector<Modifier>>();
    const std::size_t held = items_ != nullptr ? items_->size() : 0;
    items->reserve(std::max(kFirstCapacity, held + 1));
    if (items_ != nullptr) items->insert(items->end(), items_->begin(), items_->end());
    items->push_back(std::move(modifier));
    items_ = std::move(items);
    shared_.store(false, std::memory_order_relaxed);
}

}  // namespace platform::declarative::internal
