/*
 * Picks an answer for each request under the mutex, then either delivers it at once or stores a
 * closure that will. The script can be changed between requests, and each request is recorded
 * before its answer is chosen.
 */
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"

#include "Platform/Foundation/Error.h"

#include <utility>

namespace testsupport {

using platform::foundation::GenericError;
using platform::foundation::makeError;

void ScriptedNetwork::sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) {
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // Chosen at sending time even when held, so later changes to the script do not alter a
        // held answer.
        answer = nextAnswer(request);
        if (holdAnswers_) {
            // Captures copies, because the closure outlives this call.
            held_.push_back([answer, completion] { completion(answer.data, answer.error, std::nullopt); });
            return;
        }
    }
    // Runs after the lock is released, so a completion may send another request or change the
    // script without deadlocking.
    completion(answer.data, answer.error, std::nullopt);
}

void ScriptedNetwork::performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion completion) {
    completion(std::nullopt, makeError(GenericError("unsupported")));
}

void ScriptedNetwork::answer(const std::string& path, std::optional<platform::foundation::Data> data,
                             platform::foundation::ErrorPtr error) {
    std::lock_guard lock(mutex_);
    answersByPath_[path] = Answer{std::move(data), std::move(error)};
}

void ScriptedNetwork::setAnswers(std::deque<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
}

void ScriptedNetwork::setHoldAnswers(bool hold) {
    std::lock_guard lock(mutex_);
    holdAnswers_ = hold;
}

std::vector<tessaline::NetRequest> ScriptedNetwork::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> ScriptedNetwork::paths() const {
    std::vector<std::string> result;
    // `requests()` locks and returns a copy, so this method must not hold the mutex itself.
    for (const auto& request : requests()) result.push_back(request.baseRequest.url().percentEncodedPath());
    return result;
}

std::vector<std::function<void()>> ScriptedNetwork::held() const {
    std::lock_guard lock(mutex_);
    // Returns copies and leaves `held_` as it is, so a later call returns the same closures again.
    return held_;
}

ScriptedNetwork::Answer ScriptedNetwork::nextAnswer(const tessaline::NetRequest& request) {
    auto scripted = answersByPath_.find(request.baseRequest.url().percentEncodedPath());
    // A path's answer is copied and stays in place for repeated requests, and the queue is left
    // untouched.
    if (scripted != answersByPath_.end()) return scripted->second;
    if (answers_.empty()) return Answer{std::nullopt, makeError(GenericError("offline"))};
    Answer next = answers_.front();
    answers_.pop_front();
    return next;
}

}  // namespace testsupport
