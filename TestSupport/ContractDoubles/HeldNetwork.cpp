/*
 * Parks each request with its completion under one index until a test answers it. Senders, waiters
 * and the answering thread share both lists under the mutex.
 */
#include "TestSupport/ContractDoubles/HeldNetwork.h"

#include "Platform/Foundation/Error.h"

#include <chrono>
#include <utility>

namespace testsupport {

void HeldNetwork::sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    completions_.push_back(std::move(completion));
    sent_.notify_all();
}

void HeldNetwork::performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion completion) {
    // Completes at once on the calling thread; nothing is recorded.
    completion(std::nullopt, platform::foundation::makeError(platform::foundation::GenericError("unused")));
}

void HeldNetwork::answer(std::size_t index, std::optional<platform::foundation::Data> data,
                         platform::foundation::ErrorPtr error) {
    SendRequestCompletion completion;
    {
        std::lock_guard lock(mutex_);
        // Let go of the answered completion: it may hold what holds this network.
        completion = std::exchange(completions_.at(index), nullptr);
    }
    // Runs without the lock, so the completion may send another request without deadlock.
    completion(std::move(data), std::move(error), std::nullopt);
}

std::vector<tessaline::NetRequest> HeldNetwork::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool HeldNetwork::waitForRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Answered requests still count, because their slots remain.
    return sent_.wait_for(lock, std::chrono::seconds(10), [&] { return completions_.size() >= count; });
}

}  // namespace testsupport
