// View state: Binding (a get/set pair handed to whoever changes a value) and StateRef (a handle to one state
// slot of a mounted identity, from BuildContext::state()).
//
// Thread safety: main thread; set() asserts it in builds without NDEBUG. Handles may be copied into actions
// that outlive the identity: a write after the identity left the tree stores the value and renders nothing.
#pragma once

#include "Platform/Declarative/Export.h"

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

namespace platform::declarative {

namespace internal {

// One state slot: a value of a fixed type and what a write tells its owner.
class PLATFORM_DECLARATIVE_EXPORT StateCell {
public:
    StateCell(std::shared_ptr<void> value, const std::type_info& type, std::function<void()> onWrite);
    StateCell(const StateCell&) = delete;
    StateCell& operator=(const StateCell&) = delete;

    const std::type_info& type() const { return type_; }
    const std::shared_ptr<void>& value() const { return value_; }
    // Stores `value`, then marks the owner dirty (outside a render that posts one render, coalesced).
    // REQUIRES: main thread; `value` holds an object of type().
    void write(std::shared_ptr<void> value);

private:
    std::shared_ptr<void> value_;
    const std::type_info& type_;
    std::function<void()> onWrite_;
};

}  // namespace internal

template <class T>
class Binding {
public:
    Binding(std::function<T()> get, std::function<void(T)> set)
        : accessors_(std::make_shared<const Accessors>(Accessors{std::move(get), std::move(set)})) {}

    // A binding to a fixed value; writes are ignored.
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](T) {});
    }

    T get() const { return accessors_->get(); }
    void set(T value) const { accessors_->set(std::move(value)); }

private:
    struct Accessors {
        std::function<T()> get;
        std::function<void(T)> set;
    };
    std::shared_ptr<const Accessors> accessors_;
};

template <class T>
class WeakStateRef;

template <class T>
class StateRef {
public:
    // The present value; valid until the next write.
    const T& get() const { return *static_cast<const T*>(cell_->value().get()); }
    // Stores the value and marks the owning identity dirty.
    void set(T value) const { cell_->write(std::make_shared<T>(std::move(value))); }

    Binding<T> binding() const {
        return Binding<T>([cell = cell_] { return *static_cast<const T*>(cell->value().get()); },
                          [cell = cell_](T value) { cell->write(std::make_shared<T>(std::move(value))); });
    }

    explicit StateRef(std::shared_ptr<internal::StateCell> cell) : cell_(std::move(cell)) {}

    // Handles to the same slot.
    bool operator==(const StateRef& other) const { return cell_ == other.cell_; }

private:
    friend class WeakStateRef<T>;
    std::shared_ptr<internal::StateCell> cell_;
};

// A state handle that does not keep its slot alive, for actions that may outlive the identity (a delayed
// write): once the identity has left the tree, lock() gives none and nothing is written.
template <class T>
class WeakStateRef {
public:
    explicit WeakStateRef(const StateRef<T>& state) : cell_(state.cell_) {}

    // The slot while its identity is mounted; none afterwards.
    std::optional<StateRef<T>> lock() const {
        if (auto cell = cell_.lock()) {
            return StateRef<T>(std::move(cell));
        }
        return std::nullopt;
    }

private:
    std::weak_ptr<internal::StateCell> cell_;
};

}  // namespace platform::declarative
