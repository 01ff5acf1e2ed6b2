// A network for tests that keeps every sent request and its completion until the test answers it, so a
// test decides when, in which order and on which thread each request completes. `performNetworkRequest`
// always fails.
//
// Thread safety: may be used from any thread; the kept requests are guarded by the network's own mutex,
// and completions run outside it, on the thread that answers.
#pragma once

#include "Tessaline/Network.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

class HeldNetwork : public tessaline::Network {
public:
    void sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) override;
    void performNetworkRequest(const tessaline::NetworkRequest& request, PerformRequestCompletion completion) override;

    // Completes request `index` (in sending order) with `data` and `error`, then lets go of its completion.
    // REQUIRES: that many requests have been sent; request `index` not answered yet.
    void answer(std::size_t index, std::optional<platform::foundation::Data> data,
                platform::foundation::ErrorPtr error = nullptr);
    // Every request sent so far, oldest first.
    std::vector<tessaline::NetRequest> requests() const;
    // Waits (at most 10 s, as a safety net) until `count` requests have been sent. Returns whether they were.
    bool waitForRequests(std::size_t count);

private:
    mutable std::mutex mutex_;
    std::condition_variable sent_;
    std::vector<tessaline::NetRequest> requests_;
    std::vector<SendRequestCompletion> completions_;
};

}  // namespace testsupport
