// A session's transfer thread: one libcurl multi handle that runs every request of the session.
// Internal to the network layer.
//
// Other threads hand it work (start, cancel) through a command list and wake it with curl_multi_wakeup;
// only the transfer thread touches the multi handle and the transfers. Finished tasks are handed, with
// their completion, to the session's callback queue; a task leaves the loop when it is handed over, so
// each completion is posted exactly once. Destroying the loop stops the thread; tasks still running are
// completed with NetError cancelled. When the process exits, a stop of the exit sequence
// (Platform/Dispatch/ProcessExit.h, "transfer loops") ends every loop still alive (a shared session is
// never destroyed) the same way and waits, within the exit's grace, for its thread to leave libcurl and
// the TLS library; the loop whose thread ends the process is told to stop and not waited for. A loop
// made after that starts stopped, and a task started then completes with NetError cancelled at once.
//
// Thread safety: start, cancel and cookieJar may be called from any thread. The last owner lets go of the
// loop on another thread than its transfer thread (which hands every completion on, never keeping one).
#pragma once

#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/CallbackQueue.h"
#include "Platform/Net/CookieJar.h"
#include "Platform/Net/Export.h"
#include "Platform/Net/Transfer.h"
#include "Platform/Net/URLSessionConfiguration.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform::net {

class PLATFORM_NET_EXPORT TransferLoop {
public:
    using Completion = Transfer::Completion;

    // Throws NetError invalidTrustAnchor (see trustBundle) or other when libcurl cannot be set up.
    explicit TransferLoop(const URLSessionConfiguration& configuration);
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    // Starts a task; its completion runs on the callback queue.
    void start(std::uint64_t identifier, foundation::URLRequest request, Completion completion);
    // Completes the task with NetError cancelled if it is still running.
    void cancel(std::uint64_t identifier);

    CookieJar& cookieJar() { return cookieJar_; }

private:
    struct Command {
        std::uint64_t identifier;
        std::optional<foundation::URLRequest> request;  // nothing: cancel
        Completion completion;
    };
    struct Running {
        std::unique_ptr<Transfer> transfer;
        Completion completion;
    };

    void run();
    // Tells the thread to complete what runs as cancelled and end; it ends soon after.
    void requestStop();
    // Waits until `deadline` for the thread to end its run, and then joins it, unless it is the one that
    // ends the process; whether it ended.
    // REQUIRES: the live loops' lock is held.
    bool waitUntilStopped(std::chrono::steady_clock::time_point deadline);
    // The exit's stop of every loop alive.
    static bool stopEveryLoop(std::chrono::steady_clock::time_point deadline);
    void apply(Command command);
    void finishDone();
    void complete(Completion completion, foundation::Result<Response> result);

    // Declared first so that it is destroyed last: completions posted while stopping still run.
    CallbackQueue callbacks_;
    std::shared_ptr<TrustStore> trustStore_;
    CookieJar cookieJar_;
    TransferSettings settings_;
    CURLM* multi_ = nullptr;

    std::mutex mutex_;  // guards commands_, stopping_ and stopped_
    std::condition_variable stoppedChanged_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    bool stopped_ = false;  // the thread ended its run

    std::map<std::uint64_t, Running> running_;  // transfer thread only
    // Joined by the exit's stop (under the live loops' lock) or else by the destructor.
    std::thread thread_;
};

}  // namespace platform::net
