// A bounded, persisted list of console records (`ConsoleLog` or `ConsoleTask`), oldest first.
//
// `log` appends a value; when the list then holds more than `maxValueCount` values the 10 oldest are
// dropped. The list is written to its storage file every `bundleSize` appends (on every append when
// `bundleSize` is 0) and by `eraseAll`. A new logger starts from the list its file holds, taken whole
// even when it is longer than the maximum.
//
// Thread safety: the logger owns a serial queue; `log` and `eraseAll` enqueue their work and return at
// once, and all state is touched only on that queue, so calls from any thread apply one at a time in the
// order they reach the queue. `values()` waits for the work enqueued before it.
#pragma once

#include "Corvessa/Console/DebugConsoleStorage.h"
#include "Corvessa/Export.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace platform::dispatch {
class DispatchQueue;
}

namespace corvessa {

template <class T>
class CORVESSA_EXPORT DebugConsoleLogger {
public:
    using Value = typename ConsoleRecord<T>::Value;

    // How many of the oldest values a prune drops at once.
    static constexpr int kPruneSize = 10;

    // A logger over the list file in `folder` (by default the console folder of DebugConsoleStorage).
    // Nothing when `maxValueCount` is below 11, when `bundleSize` is not below `maxValueCount`, or when
    // the storage cannot be made.
    static std::shared_ptr<DebugConsoleLogger> make(int maxValueCount, unsigned bundleSize);
    static std::shared_ptr<DebugConsoleLogger> make(int maxValueCount, unsigned bundleSize,
                                                    const std::filesystem::path& folder);

    ~DebugConsoleLogger();
    DebugConsoleLogger(const DebugConsoleLogger&) = delete;
    DebugConsoleLogger& operator=(const DebugConsoleLogger&) = delete;

    int maxValueCount() const;
    unsigned bundleSize() const;
    bool persistInBundles() const { return bundleSize() != 0; }
    const std::filesystem::path& fileURL() const;

    // Appends `value`, prunes, and writes the file when a bundle is complete. Returns at once.
    void log(Value value);
    // Empties the list and writes the empty list to the file. The bundle counter keeps its value.
    // Returns at once.
    void eraseAll();

    // The current list, after every call made before this one has been applied.
    // REQUIRES: not called from the logger's own queue.
    std::vector<Value> values() const;
    // Delivers the current list on the logger's queue.
    void values(std::function<void(std::vector<Value>)> completion) const;

private:
    struct State;
    DebugConsoleLogger(std::shared_ptr<State> state, std::shared_ptr<platform::dispatch::DispatchQueue> queue);

    std::shared_ptr<State> state_;
    std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
};

extern template class DebugConsoleLogger<ConsoleLog>;
extern template class DebugConsoleLogger<ConsoleTask>;

}  // namespace corvessa
