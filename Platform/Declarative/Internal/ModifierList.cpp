#include "Platform/Declarative/Internal/ModifierList.h"

#include "Platform/Declarative/Modifiers.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

namespace platform::declarative::internal {

namespace {

// Bodies chain up to six modifiers on most elements (a row's texts, its icon): a new block has room for six,
// which keeps it under 1 KB, among the allocator's small blocks.
constexpr std::uint32_t kFirstCapacity = 6;

static_assert(alignof(Modifier) <= 16, "a block's modifiers start right after its 16-byte-aligned head");
static_assert(std::is_nothrow_move_constructible_v<Modifier>, "a full block moves its modifiers into a larger one");

}  // namespace

Modifier* ModifierList::itemsOf(Block* block) noexcept { return reinterpret_cast<Modifier*>(block + 1); }

ModifierList::Block* ModifierList::allocate(std::uint32_t capacity) {
    void* memory = ::operator new(sizeof(Block) + std::size_t(capacity) * sizeof(Modifier));
    Block* block = ::new (memory) Block;
    block->capacity = capacity;
    return block;
}

void ModifierList::destroy(Block* block) noexcept {
    std::destroy_n(itemsOf(block), block->size);
    block->~Block();
    ::operator delete(block);
}

void ModifierList::add(Modifier&& modifier) {
    // The acquire pairs with the release of sharers that dropped the block on other threads: what they read
    // is done before it is written here.
    const bool alone = block_ != nullptr && block_->sharers.load(std::memory_order_acquire) == 1;
    if (alone && block_->size < block_->capacity) {
        ::new (itemsOf(block_) + block_->size) Modifier(std::move(modifier));
        ++block_->size;
        return;
    }
    const std::uint32_t held = block_ != nullptr ? block_->size : 0;
    Block* grown = allocate(std::max(kFirstCapacity, alone ? 2 * block_->capacity : held + 1));
    Modifier* target = itemsOf(grown);
    try {
        // A full block of its own hands its modifiers over; a shared one is copied.
        if (alone) {
            std::uninitialized_move_n(itemsOf(block_), held, target);
        } else if (held > 0) {
            std::uninitialized_copy_n(itemsOf(block_), held, target);
        }
        grown->size = held;
        ::new (target + held) Modifier(std::move(modifier));
        ++grown->size;
    } catch (...) {
        destroy(grown);
        throw;
    }
    release(std::exchange(block_, grown));
}

}  // namespace platform::declarative::internal
