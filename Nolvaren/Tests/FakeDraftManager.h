// A draft manager for the drafts UI's tests: answers getQueue with the state a test sets (or an error),
// records starts, stops, merges and removals, and lets the test send change events to the listeners it
// holds. Answers come at once on the calling thread unless a test holds them. Like the real manager's, a
// listener's handle may outlive the manager (held only through a shared_ptr): it then does nothing.
//
// Thread safety: any thread; the recorded calls are guarded.
#pragma once

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Platform/Foundation/Error.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nolvaren::testing {

// Serves the queue from one stored state and records what is asked of it, all under a single
// mutex. A test prepares the outcome with setState or a fail method, lets the code under test call
// in, then reads the records back as copies. A successful removal edits the stored state, so later
// queue reads see it, but listeners hear only what change() sends them. Callbacks run after the
// mutex is released, because the lock is not recursive and a callback may call straight back in.
class FakeDraftManager : public dastrel::DraftManagerProtocol, public std::enable_shared_from_this<FakeDraftManager> {
public:
    using State = dastrel::DraftManagerState;

    void setState(State state) {
        std::lock_guard lock(mutex_);
        state_ = std::move(state);
    }
    // Stays in force for later queue reads, since nothing clears it. An empty description still
    // counts as an error, because the check is whether the optional holds a value.
    void failQueueWith(std::string description) {
        std::lock_guard lock(mutex_);
        queueError_ = std::move(description);
    }
    void failRemovalWith(std::string description) {
        std::lock_guard lock(mutex_);
        removalError_ = std::move(description);
    }
    void failMergeWith(std::string description) {
        std::lock_guard lock(mutex_);
        mergeError_ = std::move(description);
    }
    // Later getQueue answers wait until releaseQueueAnswers() (each gets the state of its own moment).
    void holdQueueAnswers() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Answers held calls, the latest-asked first when `newestFirst`.
    void releaseQueueAnswers(bool newestFirst) {
        std::vector<std::function<void()>> answers;
        {
            // Lifting the hold and taking the answers under one lock leaves no gap in which a call
            // could be queued and then missed. A getQueue made by one of the answers below does
            // not touch the local vector being walked.
            std::lock_guard lock(mutex_);
            holding_ = false;
            answers.swap(held_);
        }
        // With calls asked as A, B, C the answers run C, B, A, so the oldest state arrives last,
        // as a late reply would.
        if (newestFirst) std::reverse(answers.begin(), answers.end());
        for (auto& answer : answers) answer();
    }

    void getQueue(dastrel::DraftStateCallback response) override {
        std::unique_lock lock(mutex_);
        ++queueReads_;
        // Built before the hold is checked, so a held answer keeps what was true when it was
        // asked: ask with state A, set B, release, and the caller still gets A. An error, if set,
        // wins over the state.
        auto result = queueError_ ? platform::foundation::Result<State>::failure(
                                        std::make_shared<platform::foundation::GenericError>(*queueError_))
                                  : platform::foundation::Result<State>::success(state_);
        if (holding_) {
            held_.push_back([response, result] { response(result); });
            return;
        }
        lock.unlock();
        response(result);
    }
    void removeItem(const std::string& id, dastrel::DraftStateCallback completion) override {
        std::unique_lock lock(mutex_);
        // Recorded before the outcome is decided, so removed() also lists the ids of failed
        // removals.
        removed_.push_back(id);
        if (removalError_) {
            lock.unlock();
            return completion(platform::foundation::Result<State>::failure(
                std::make_shared<platform::foundation::GenericError>(*removalError_)));
        }
        // Takes out every item with this id; an unknown id changes nothing and still succeeds.
        std::erase_if(state_.items, [&](const dastrel::DraftQueueItem& item) { return item.id == id; });
        auto state = state_;
        lock.unlock();
        completion(platform::foundation::Result<State>::success(state));
    }
    // Drops the callback without calling it, so a caller that waits for the answer gets none.
    void replaceItem(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void mergeAction(const std::string& sourceId, const std::string& targetId,
                     dastrel::DraftItemCallback completion) override {
        std::unique_lock lock(mutex_);
        merges_.emplace_back(sourceId, targetId);
        auto error = mergeError_;
        lock.unlock();
        if (error) {
            return completion(platform::foundation::Result<dastrel::DraftQueueItem>::failure(
                std::make_shared<platform::foundation::GenericError>(*error)));
        }
        // The answer carries just the target id and default fields. The stored state is untouched,
        // so the source item stays in the queue until something else removes it.
        dastrel::DraftQueueItem merged;
        merged.id = targetId;
        completion(platform::foundation::Result<dastrel::DraftQueueItem>::success(merged));
    }
    void setMetadata(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> registerOnChangedListener(
        dastrel::DraftChangeListener listener) override {
        std::lock_guard lock(mutex_);
        // Keys count up and are not reused, so a handle kept after its listener is gone cannot
        // remove a newer one.
        const auto key = nextListener_++;
        listeners_[key] = std::move(listener);
        // Holds the manager weakly, as a strong pointer in the handle would keep it alive.
        return std::make_shared<dastrel::DraftManagerUnsubscribe>([weak = weak_from_this(), key] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard lock(self->mutex_);
            self->listeners_.erase(key);
            // Counts runs of the handle rather than listeners removed: running one handle twice
            // adds two.
            ++self->unsubscribes_;
        });
    }
    void startQueue() override {
        std::lock_guard lock(mutex_);
        calls_.push_back("start");
    }
    void stopQueue() override {
        std::lock_guard lock(mutex_);
        calls_.push_back("stop");
    }
    void setExternalActionExecutor(dastrel::ExternalActionExecutor, dastrel::DraftVoidCallback) override {}
    void addExternalAction(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}

    // Sets the state and sends the change to every listener.
    void change(State state, dastrel::DraftQueueItemOperationType type, std::optional<dastrel::DraftQueueItem> item) {
        std::map<int, dastrel::DraftChangeListener> listeners;
        {
            std::lock_guard lock(mutex_);
            state_ = state;
            // The loop works on a copy, so a listener may register or unregister during it. One
            // removed midway is still called in this round.
            listeners = listeners_;
        }
        for (auto& [key, listener] : listeners) listener(state, type, item);
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    std::vector<std::pair<std::string, std::string>> merges() const {
        std::lock_guard lock(mutex_);
        return merges_;
    }
    std::vector<std::string> removed() const {
        std::lock_guard lock(mutex_);
        return removed_;
    }
    std::size_t listenerCount() const {
        std::lock_guard lock(mutex_);
        return listeners_.size();
    }
    int unsubscribes() const {
        std::lock_guard lock(mutex_);
        return unsubscribes_;
    }
    int queueReads() const {
        std::lock_guard lock(mutex_);
        return queueReads_;
    }

private:
    mutable std::mutex mutex_;
    State state_;
    std::optional<std::string> queueError_;
    std::optional<std::string> removalError_;
    std::optional<std::string> mergeError_;
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
    std::vector<std::string> calls_;
    std::vector<std::pair<std::string, std::string>> merges_;
    std::vector<std::string> removed_;
    std::map<int, dastrel::DraftChangeListener> listeners_;
    int nextListener_ = 0;
    int unsubscribes_ = 0;
    int queueReads_ = 0;
};

// A queue item; `apiName` goes into the metadata, `errorBody` makes it a failed item.
inline dastrel::DraftQueueItem draft(std::string id, std::optional<std::string> targetId = std::nullopt,
                                     std::optional<std::string> apiName = std::nullopt,
                                     std::optional<std::string> errorBody = std::nullopt, bool failed = false) {
    dastrel::DraftQueueItem item;
    item.id = std::move(id);
    item.targetId = std::move(targetId);
    item.operationType = dastrel::DraftActionOperationType::update;
    if (apiName) item.metadata = std::map<std::string, std::string>{{"DASTREL_ACTION_METADATA_API_NAME", *apiName}};
    // `failed` alone gives the same 400 error with no body, for a failure that brings no details.
    if (errorBody || failed) {
        item.state = dastrel::DraftActionStatus::error;
        item.error = dastrel::DraftQueueItemError{400, {}, false, "Bad Request", errorBody};
    }
    return item;
}

}  // namespace nolvaren::testing
