/*
 * Keeps a list and its file in step by running each append, erase and read as a job on one serial
 * queue. The make functions check the limits and load the stored list before a logger exists;
 * after that the jobs work on a shared State, which they keep alive themselves. Appends are
 * counted, and a full bundle writes the whole list through the storage.
 */
#include "Corvessa/Console/DebugConsoleLogger.h"

#include "Platform/Dispatch/DispatchQueue.h"

#include <algorithm>
#include <string>
#include <utility>

namespace corvessa {

using platform::dispatch::DispatchQueue;

template <class T>
struct DebugConsoleLogger<T>::State {
    std::unique_ptr<DebugConsoleStorage<T>> storage;
    int maxValueCount = 0;
    unsigned bundleSize = 0;
    std::vector<Value> values;
    unsigned newValueCounter = 0;
};

template <class T>
std::shared_ptr<DebugConsoleLogger<T>> DebugConsoleLogger<T>::make(int maxValueCount, unsigned bundleSize) {
    auto folder = DebugConsoleStorage<T>::defaultFolder();
    if (!folder) return nullptr;
    return make(maxValueCount, bundleSize, *folder);
}

template <class T>
std::shared_ptr<DebugConsoleLogger<T>> DebugConsoleLogger<T>::make(int maxValueCount, unsigned bundleSize,
                                                                   const std::filesystem::path& folder) {
    // With the smallest maximum, 11, the twelfth value triggers a prune of 10 and the newest 2
    // remain.
    if (maxValueCount < 11) return nullptr;
    if (static_cast<long long>(bundleSize) >= maxValueCount) return nullptr;
    auto storage = DebugConsoleStorage<T>::make(folder);
    if (!storage) return nullptr;

    auto state = std::make_shared<State>();
    // Must come before the storage is moved into the state. No queue exists yet, so no job can see
    // a half-filled list.
    state->values = storage->retrieveValues();
    state->storage = std::move(storage);
    state->maxValueCount = maxValueCount;
    state->bundleSize = bundleSize;
    auto queue = DispatchQueue::makeSerial("com.quorvane.vsdk.console." + std::string(ConsoleRecord<T>::typeName));
    return std::shared_ptr<DebugConsoleLogger>(new DebugConsoleLogger(std::move(state), std::move(queue)));
}

template <class T>
DebugConsoleLogger<T>::DebugConsoleLogger(std::shared_ptr<State> state, std::shared_ptr<DispatchQueue> queue)
    : state_(std::move(state)), queue_(std::move(queue)) {}

template <class T>
DebugConsoleLogger<T>::~DebugConsoleLogger() = default;

template <class T>
int DebugConsoleLogger<T>::maxValueCount() const {
    return state_->maxValueCount;
}

template <class T>
unsigned DebugConsoleLogger<T>::bundleSize() const {
    return state_->bundleSize;
}

template <class T>
const std::filesystem::path& DebugConsoleLogger<T>::fileURL() const {
    return state_->storage->fileURL();
}

template <class T>
void DebugConsoleLogger<T>::log(Value value) {
    // The job holds the state, so appends already queued complete even when the logger goes first.
    queue_->async([state = state_, value = std::move(value)]() mutable {
        state->values.push_back(std::move(value));
        if (state->bundleSize != 0) ++state->newValueCounter;
        // An append prunes once at most: a loaded list of 150 with a maximum of 100 grows to 151,
        // drops to 141, and loses a net 9 with each further append until it fits.
        if (static_cast<long long>(state->values.size()) > state->maxValueCount) {
            auto drop = std::min<std::size_t>(kPruneSize, state->values.size());
            state->values.erase(state->values.begin(), state->values.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        // With a bundle size of 3 the third append writes and the count restarts; with 0 both
        // sides stay 0, so every append writes. Pruning comes first, so the file gets the
        // shortened list.
        if (state->newValueCounter == state->bundleSize) {
            state->storage->storeValues(state->values);
            state->newValueCounter = 0;
        }
    });
}

template <class T>
void DebugConsoleLogger<T>::eraseAll() {
    queue_->async([state = state_] {
        state->values.clear();
        state->storage->storeValues(state->values);
    });
}

template <class T>
std::vector<typename DebugConsoleLogger<T>::Value> DebugConsoleLogger<T>::values() const {
    // Blocks until the queue reaches this job, so a call from inside one of the queue's jobs would
    // wait for itself.
    return queue_->sync([state = state_] { return state->values; });
}

template <class T>
void DebugConsoleLogger<T>::values(std::function<void(std::vector<Value>)> completion) const {
    queue_->async([state = state_, completion = std::move(completion)] { completion(state->values); });
}

// The members are defined in this source file, so a logger for another record type needs its own
// instantiation here to link.
template class DebugConsoleLogger<ConsoleLog>;
template class DebugConsoleLogger<ConsoleTask>;

}  // namespace corvessa
