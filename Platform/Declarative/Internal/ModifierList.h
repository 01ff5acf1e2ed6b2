// The modifiers of one element, in declaration order, shared with the element's copies: copying shares the
// list instead of copying each modifier (a host keeps and copies the rows it built). The modifiers live in
// one block with their count and the number of lists that share it, so a list costs one allocation. The
// block is changed in place only while it is this object's alone; a sharing side that adds a modifier takes
// a new block with the modifiers it had and the new one. So a copy never sees a later add to another, and an
// add whose copy of the modifiers throws leaves both sides as they were, leaking nothing. A block that is
// full moves its modifiers into one twice its size.
//
// Thread safety: as Element's values. Copies may be read, copied and dropped on any threads at once (the
// count of sharers is atomic); one object is changed by one thread at a time, and a copy made on another
// thread is ordered before the source's next add by whatever handed the source over.
#pragma once

#include "Platform/Declarative/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::declarative {

struct Modifier;

namespace internal {

class PLATFORM_DECLARATIVE_EXPORT ModifierList {
public:
    ModifierList() = default;
    ModifierList(const ModifierList& other) noexcept : block_(other.block_) { retain(block_); }
    ModifierList(ModifierList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ModifierList& operator=(const ModifierList& other) noexcept {
        retain(other.block_);
        release(std::exchange(block_, other.block_));
        return *this;
    }
    ModifierList& operator=(ModifierList&& other) noexcept {
        if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
        return *this;
    }
    ~ModifierList() { release(block_); }

    // The modifiers in declaration order and their count; null and 0 while there is none. Valid until this
    // object's next add. (A span of them needs Modifier complete: Element::modifiers() makes it.)
    const Modifier* data() const noexcept {
        return block_ != nullptr ? reinterpret_cast<const Modifier*>(block_ + 1) : nullptr;
    }
    std::size_t size() const noexcept { return block_ != nullptr ? block_->size : 0; }
    // Appends `modifier`. Throws what allocating or copying a modifier throws; the list is then as it was.
    void add(Modifier&& modifier);

private:
    // The head of a block; its modifiers follow it in the same allocation (ModifierList.cpp).
    struct alignas(16) Block {
        std::atomic<std::uint32_t> sharers{1};
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };

    static void retain(Block* block) noexcept {
        if (block != nullptr) block->sharers.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Block* block) noexcept {
        if (block != nullptr && block->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(block);
    }
    // Destroys the modifiers of a block no list shares any more and frees it.
    static void destroy(Block* block) noexcept;
    // A new block with room for `capacity` modifiers and none in it. Throws what allocating throws.
    static Block* allocate(std::uint32_t capacity);
    static Modifier* itemsOf(Block* block) noexcept;

    Block* block_ = nullptr;
};

}  // namespace internal
}  // namespace platform::declarative
