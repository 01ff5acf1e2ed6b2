/*
 * Keeps what the user or driver has decided for an element in maps keyed by its identity, so it
 * outlasts rebuilds of the element. The const lookups insert nothing and fall back to a default
 * for an unknown key, while the setters create the entry. A task's cancel flag is shared between
 * the table and the closure queued for it, so cancelling reaches a start that is still waiting.
 * Dropping an identity goes through forget(), then park(), then cancelTasks().
 */
#include "Platform/Declarative/Internal/ScreenState.h"

#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Task.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace platform::declarative::internal {

const std::vector<Element>& ScreenState::pushed(const std::string& stackKey) const {
    // Static, so the reference returned for an unknown key stays valid; a later push to that key
    // does not show through it.
    static const std::vector<Element> none;
    auto it = stacks_.find(stackKey);
    return it == stacks_.end() ? none : it->second;
}

void ScreenState::push(const std::string& stackKey, Element screen) { stacks_[stackKey].push_back(std::move(screen)); }

bool ScreenState::pop(const std::string& stackKey) {
    auto it = stacks_.find(stackKey);
    if (it == stacks_.end() || it->second.empty()) {
        return false;
    }
    it->second.pop_back();
    return true;
}

bool ScreenState::popTo(const std::string& stackKey, size_t count) {
    auto it = stacks_.find(stackKey);
    if (it == stacks_.end() || it->second.size() <= count) {
        return false;
    }
    // With three screens pushed, a count of 1 drops the top two, 0 leaves just the root, and 3 has
    // already returned false.
    it->second.resize(count);
    return true;
}

bool ScreenState::isExpanded(const std::string& key, bool initially) const {
    auto it = expanded_.find(key);
    return it == expanded_.end() ? initially : it->second;
}

void ScreenState::setExpanded(const std::string& key, bool expanded) { expanded_[key] = expanded; }

std::optional<ui::Size> ScreenState::measuredSize(const std::string& key) const {
    auto it = measured_.find(key);
    return it == measured_.end() ? std::nullopt : std::optional<ui::Size>(it->second);
}

void ScreenState::setMeasuredSize(const std::string& key, ui::Size size) { measured_[key] = size; }

void ScreenState::startTasks(const std::string& key, const Element& element) {
    for (const Task* task : element.modifiersOf<Task>()) {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        // Appends, so starting again under the same key keeps the earlier flags and one cancel
        // reaches them all.
        tasks_[key].push_back(cancelled);
        dispatch::DispatchQueue::main()->async([start = task->start, cancelled] {
            // Read when the closure runs, not when it is posted; once started, a task learns of
            // cancelling just through the flag it is handed.
            if (!cancelled->load() && start) {
                start(TaskCancellation(cancelled));
            }
        });
    }
}

void ScreenState::cancelTasks(const std::string& key) {
    auto it = tasks_.find(key);
    if (it == tasks_.end()) {
        return;
    }
    for (const auto& cancelled : it->second) {
        cancelled->store(true);
    }
    tasks_.erase(it);
}

void ScreenState::cancelAllTasks() {
    for (auto& [key, flags] : tasks_) {
        for (const auto& cancelled : flags) {
            cancelled->store(true);
        }
    }
    tasks_.clear();
}

double ScreenState::scrollOffset(const std::string& key) const {
    auto it = offsets_.find(key);
    return it == offsets_.end() ? 0 : it->second;
}

void ScreenState::setScrollOffset(const std::string& key, double offset) { offsets_[key] = offset; }

void ScreenState::forget(const std::string& key) {
    stacks_.erase(key);
    expanded_.erase(key);
    offsets_.erase(key);
    park(key);
}

void ScreenState::park(const std::string& key) {
    // On return, deliveredPreferences() starts again from an empty list.
    delivered_.erase(key);
    watchers_.erase(key);
    cancelTasks(key);
}

}  // namespace platform::declarative::internal
