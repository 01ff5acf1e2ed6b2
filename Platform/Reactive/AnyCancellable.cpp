/*
 * Keeps the cancel action in a heap-allocated State whose address doubles as the identity for
 * ordering and hashing, so a move into a container leaves it unchanged. Destruction and move
 * assignment go through cancel, which takes the action out under the mutex, so it runs at most
 * once.
 */
#include "Platform/Reactive/AnyCancellable.h"

#include <mutex>

namespace platform::reactive {

struct AnyCancellable::State {
    std::mutex mutex;
    std::function<void()> action;
};

AnyCancellable::AnyCancellable() = default;

AnyCancellable::AnyCancellable(std::function<void()> action) : state_(std::make_unique<State>()) {
    state_->action = std::move(action);
}

// The action shares ownership of the cancellable until it has run; a null one gives an empty
// action.
AnyCancellable::AnyCancellable(std::shared_ptr<Cancellable> cancellable)
    : AnyCancellable(cancellable ? std::function<void()>([cancellable] { cancellable->cancel(); }) : nullptr) {}

AnyCancellable::AnyCancellable(AnyCancellable&& other) noexcept = default;

AnyCancellable& AnyCancellable::operator=(AnyCancellable&& other) noexcept {
    // Without this test a self-move would cancel the object's own action.
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

AnyCancellable::~AnyCancellable() { cancel(); }

void AnyCancellable::cancel() {
    if (!state_) return;
    std::function<void()> action;
    {
        std::lock_guard lock(state_->mutex);
        action = std::move(state_->action);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        state_->action = nullptr;
    }
    // Runs outside the lock, so an action that calls cancel again does not deadlock.
    if (action) action();
}

void AnyCancellable::store(std::vector<AnyCancellable>& container) && { container.push_back(std::move(*this)); }

void AnyCancellable::store(std::set<AnyCancellable>& container) && { container.insert(std::move(*this)); }

// Objects that hold nothing compare equal, so a std::set keeps only one of them.
std::strong_ordering AnyCancellable::operator<=>(const AnyCancellable& other) const {
    return std::compare_three_way{}(state_.get(), other.state_.get());
}

bool AnyCancellable::operator==(const AnyCancellable& other) const { return state_ == other.state_; }

std::size_t AnyCancellable::hash() const { return std::hash<const State*>{}(state_.get()); }

}  // namespace platform::reactive
