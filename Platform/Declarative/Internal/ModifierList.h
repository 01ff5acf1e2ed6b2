// The modifiers of one element, in declaration order, shared with the element's copies: copying shares the
// list instead of copying each modifier (a host keeps and copies the rows it built). The list is changed in
// place only while it is this object's alone: a copy marks both sides as sharing it, and a sharing side that
// adds a modifier takes a new list with the modifiers it had and the new one. So a copy never sees a later
// add to another, and an add whose copy of the modifiers throws leaves both sides as they were, leaking
// nothing. Once marked, a side copies at its next add even after the others are gone.
//
// Thread safety: as Element's values. Copies may be read, copied and dropped on any threads at once (a copy
// marks its source atomically); one object is changed by one thread at a time, and a copy made on another
// thread is ordered before the source's next add by whatever handed the source over.
#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace platform::declarative {

struct Modifier;

namespace internal {

class ModifierList {
public:
    ModifierList() = default;
    ModifierList(const ModifierList& other) noexcept : items_(other.items_), shared_(items_ != nullptr) {
        other.markShared();
    }
    ModifierList(ModifierList&& other) noexcept
        : items_(std::move(other.items_)), shared_(other.shared_.exchange(false, std::memory_order_relaxed)) {}
    ModifierList& operator=(const ModifierList& other) noexcept {
        if (this != &other) {
            items_ = other.items_;
            shared_.store(items_ != nullptr, std::memory_order_relaxed);
            other.markShared();
        }
        return *this;
    }
    ModifierList& operator=(ModifierList&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            shared_.store(other.shared_.exchange(false, std::memory_order_relaxed), std::memory_order_relaxed);
        }
        return *this;
    }
    ~ModifierList() = default;

    // The modifiers, or null while there is none.
    const std::vector<Modifier>* get() const { return items_.get(); }
    // Appends `modifier`. Throws what allocating or copying a modifier throws; the list is then as it was.
    void add(Modifier&& modifier);

private:
    void markShared() const {
        if (items_ != nullptr) shared_.store(true, std::memory_order_relaxed);
    }

    std::shared_ptr<std::vector<Modifier>> items_;
    // Whether a copy may share items_: set on both sides by a copy, cleared when add() takes a new list.
    mutable std::atomic<bool> shared_{false};
};

}  // namespace internal
}  // namespace platform::declarative
