// A handle on one request that a URLSession is running.
//
// The task starts when the session makes it; holding the handle is optional (the session keeps the
// request running without it). Thread safety: may be used from any thread.
#pragma once

#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Export.h"

#include <cstdint>
#include <memory>

namespace platform::net {

class TransferLoop;

class PLATFORM_NET_EXPORT DataTask {
public:
    DataTask(const DataTask&) = delete;
    DataTask& operator=(const DataTask&) = delete;

    // Unique within the process.
    std::uint64_t taskIdentifier() const { return identifier_; }
    const foundation::URLRequest& originalRequest() const { return request_; }

    // Stops the request if it has not finished yet: its completion is then called with NetError
    // cancelled (once, on the session's callback queue). Does nothing when the task has already finished
    // or its session is gone (the completion was called, or will be, with what happened first).
    void cancel();

private:
    friend class URLSession;
    DataTask(std::uint64_t identifier, foundation::URLRequest request, std::weak_ptr<TransferLoop> loop);

    const std::uint64_t identifier_;
    const foundation::URLRequest request_;
    const std::weak_ptr<TransferLoop> loop_;
};

}  // namespace platform::net
