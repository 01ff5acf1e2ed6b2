// What the host keeps beside its tree for elements whose content the user or the driver decides: the
// screens pushed onto each navigation stack, the expansion of disclosure groups, the sizes the driver
// measured, the running tasks of each identity, and the last value each preference watcher was given.
// Keys are identity keys (IdentityPath::toString()).
//
// Thread safety: main thread only, like the host.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Element.h"
#include "Platform/UI/Geometry.h"

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::declarative::internal {

class ScreenState {
public:
    // The screens pushed onto the stack at `stackKey`, bottom first (the root is not among them).
    const std::vector<Element>& pushed(const std::string& stackKey) const;
    void push(const std::string& stackKey, Element screen);
    // False when nothing is pushed.
    bool pop(const std::string& stackKey);
    // Keeps the `count` lowest pushed screens; false when there were no more.
    bool popTo(const std::string& stackKey, size_t count);

    bool isExpanded(const std::string& key, bool initially) const;
    void setExpanded(const std::string& key, bool expanded);

    std::optional<ui::Size> measuredSize(const std::string& key) const;
    void setMeasuredSize(const std::string& key, ui::Size size);

    // Posts the starts of `element`'s tasks to the main queue; each runs unless cancelled first.
    void startTasks(const std::string& key, const Element& element);
    void cancelTasks(const std::string& key);
    void cancelAllTasks();

    // The values last given to the preference watchers of `key`, one per watcher modifier.
    std::vector<AnyValue>& deliveredPreferences(const std::string& key) { return delivered_[key]; }
    // Keys of the mounted elements that watch a preference, in key order.
    std::set<std::string>& preferenceWatchers() { return watchers_; }

    // The scroll offset of the lazy container at `key`, in points along its axis (0 until scrolled).
    double scrollOffset(const std::string& key) const;
    void setScrollOffset(const std::string& key, double offset);

    // The identity left the tree: its stack, expansion, scroll offset, tasks and watcher go (measured sizes
    // stay: the driver set them for the identity, which may come back).
    void forget(const std::string& key);
    // The identity scrolled out of a lazy container: its tasks and watcher go; its stack, expansion and
    // scroll offset stay for its return.
    void park(const std::string& key);

private:
    std::unordered_map<std::string, std::vector<Element>> stacks_;
    std::unordered_map<std::string, bool> expanded_;
    std::unordered_map<std::string, ui::Size> measured_;
    std::unordered_map<std::string, double> offsets_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<std::atomic<bool>>>> tasks_;
    std::unordered_map<std::string, std::vector<AnyValue>> delivered_;
    std::set<std::string> watchers_;
};

}  // namespace platform::declarative::internal
