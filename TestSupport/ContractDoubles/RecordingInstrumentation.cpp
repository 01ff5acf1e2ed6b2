/*
 * Appends each call to the list kept for its overload and hands the lists out as copies. One mutex
 * guards all five lists, so a test can walk a returned copy while other threads go on recording.
 * Two getters called in turn take the lock separately, so a call recorded between them shows only
 * in the second.
 */
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"

namespace testsupport {

std::string RecordingInstrumentation::startTransaction(const Event& event) {
    std::lock_guard lock(mutex_);
    started_.push_back(event);
    // The number is the list's size after the push, so the first id is "transaction-1". Reading it
    // under the lock that covered the push, from a list that never shrinks, keeps ids unique.
    return "transaction-" + std::to_string(started_.size());
}

void RecordingInstrumentation::stopTransaction(const std::string& transactionID) {
    std::lock_guard lock(mutex_);
    stopped_.push_back(transactionID);
}

void RecordingInstrumentation::stopTransaction(const std::string& transactionID, const std::optional<Event>& event) {
    std::lock_guard lock(mutex_);
    // An empty `event` is kept as given, so such a call still lands here and not in `stopped_`.
    stoppedWithEvent_.emplace_back(transactionID, event);
}

void RecordingInstrumentation::logEvent(const Event& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

void RecordingInstrumentation::logEvent(const Event& event, const std::optional<std::string>& transactionID) {
    std::lock_guard lock(mutex_);
    eventsInTransaction_.emplace_back(event, transactionID);
}

std::vector<RecordingInstrumentation::Event> RecordingInstrumentation::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<std::string> RecordingInstrumentation::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

std::vector<std::pair<std::string, std::optional<RecordingInstrumentation::Event>>>
RecordingInstrumentation::stoppedWithEvent() const {
    std::lock_guard lock(mutex_);
    return stoppedWithEvent_;
}

std::vector<RecordingInstrumentation::Event> RecordingInstrumentation::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::pair<RecordingInstrumentation::Event, std::optional<std::string>>>
RecordingInstrumentation::eventsInTransaction() const {
    std::lock_guard lock(mutex_);
    return eventsInTransaction_;
}

}  // namespace testsupport
