/*
 * Runs the transfers of a session on one thread around a libcurl multi handle. Callers queue
 * commands under a mutex and wake the thread, which applies them, lets libcurl work, and posts
 * each outcome to the callback queue. Stopping is a flag read together with the command list, so a
 * command is either taken over by the thread or refused. A process-wide set of live loops lets the
 * process exit stop them all; its lock is taken before a loop's own mutex, never while holding it.
 */
#include "Platform/Net/TransferLoop.h"

#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Net/ConnectionFailures.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/TrustAnchors.h"

#include <algorithm>
#include <set>

namespace platform::net {

namespace {

using foundation::Result;

// How long the thread sleeps at most when nothing happens; any activity or command wakes it sooner.
constexpr int kIdleWaitMilliseconds = 1000;

Result<Response> failure(NetError::Kind kind, int code = 0) {
    return Result<Response>::failure(foundation::makeError(NetError(kind, code)));
}

// Whether the transfer got no connection at all (no response, nothing but the connection failed).
bool isConnectionFailure(const Result<Response>& result) {
    if (result.isSuccess()) return false;
    // The pointer form of dynamic_cast gives null for an error of another type, which then counts
    // as no connection failure.
    const auto* error = dynamic_cast<const NetError*>(result.error().get());
    return error && error->kind() == NetError::Kind::cannotConnect;
}

// The parsed trust bundle when the configuration adds an anchor; null for libcurl's defaults.
std::shared_ptr<TrustStore> trustStoreFor(const URLSessionConfiguration& configuration) {
    const auto bundle = trustBundle(configuration);
    return bundle ? TrustStore::forBundle(*bundle) : nullptr;
}

// The loops alive in the process; never destroyed, as they are used while the process exits.
struct LiveLoops {
    std::mutex mutex;
    std::set<TransferLoop*> loops;  // guarded by mutex
    bool exiting = false;           // guarded by mutex: the exit's stop ran
};

LiveLoops& liveLoops() {
    static auto* live = new LiveLoops;
    return *live;
}

}  // namespace

TransferLoop::TransferLoop(const URLSessionConfiguration& configuration)
    : trustStore_(trustStoreFor(configuration)),
      settings_{configuration.timeoutIntervalForRequest, configuration.followRedirects,
                static_cast<long>(std::max(0, configuration.maximumRedirects)),
                configuration.maximumResponseBodyBytes, trustStore_.get(), cookieJar_.share()},
      multi_(curl_multi_init()) {
    // settings_ holds plain pointers into trustStore_ and cookieJar_, which is why those members
    // are declared, and so initialized, before it.
    if (!multi_) throw NetError(NetError::Kind::other);
    static std::once_flag registered;
    std::call_once(registered, [] { dispatch::stopAtProcessExit("transfer loops", stopEveryLoop); });
    // One lock covers the flag and the insertion: either the exit's stop finds this loop in the
    // set, or this constructor sees that the stop has run.
    std::lock_guard lock(liveLoops().mutex);
    if (liveLoops().exiting) {
        // Made after the exit's stop: it starts stopped, with no thread that nobody would join.
        stopping_ = stopped_ = true;
        return;
    }
    liveLoops().loops.insert(this);
    // Started last and still under the lock, so the thread sees a complete object and the exit's
    // stop never meets a listed loop without a thread.
    thread_ = std::thread([this] { run(); });
}

TransferLoop::~TransferLoop() {
    {
        // Blocks while the exit's stop is running, as that holds the lock throughout; afterwards
        // the stop can no longer reach this loop.
        std::lock_guard lock(liveLoops().mutex);
        liveLoops().loops.erase(this);
    }
    requestStop();
    if (thread_.joinable()) thread_.join();  // else the exit's stop joined it
    // Only after the join, since the thread uses the multi handle until its run ends.
    curl_multi_cleanup(multi_);
}

void TransferLoop::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // A wakeup sent while the thread is not polling makes its next poll return at once, so the
    // flag is not left waiting for the idle timeout.
    curl_multi_wakeup(multi_);
}

bool TransferLoop::waitUntilStopped(std::chrono::steady_clock::time_point deadline) {
    // This thread is itself ending the process and cannot finish its run meanwhile; waiting for it
    // would only use up the deadline.
    if (thread_.get_id() == dispatch::exitingThread()) return true;
    {
        std::unique_lock lock(mutex_);
        if (!stoppedChanged_.wait_until(lock, deadline, [this] { return stopped_; })) return false;
    }
    // It has ended its run: the join returns at once.
    thread_.join();
    return true;
}

bool TransferLoop::stopEveryLoop(std::chrono::steady_clock::time_point deadline) {
    auto& live = liveLoops();
    // Held throughout, so that no loop is destroyed while the stop looks at it.
    std::lock_guard lock(live.mutex);
    live.exiting = true;
    // Every loop is told before any is waited for, so they wind down side by side within the one
    // deadline.
    for (TransferLoop* loop : live.loops) loop->requestStop();
    bool stopped = true;
    // The call stands left of && so that each loop is still waited for and joined after an earlier
    // one has missed the deadline.
    for (TransferLoop* loop : live.loops) stopped = loop->waitUntilStopped(deadline) && stopped;
    return stopped;
}

void TransferLoop::start(std::uint64_t identifier, foundation::URLRequest request, Completion completion) {
    bool stopped = false;
    {
        std::lock_guard lock(mutex_);
        // run swaps the list and reads stopping_ under this same mutex, so a command accepted here
        // is always seen by the thread before it leaves its loop.
        stopped = stopping_;
        if (!stopped) commands_.push_back(Command{identifier, std::move(request), std::move(completion)});
    }
    if (stopped) return complete(std::move(completion), failure(NetError::Kind::cancelled));
    curl_multi_wakeup(multi_);
}

void TransferLoop::cancel(std::uint64_t identifier) {
    {
        std::lock_guard lock(mutex_);
        // Goes into the same list as starts, so a cancel sent right after its start is applied
        // after it and finds the task.
        commands_.push_back(Command{identifier, std::nullopt, nullptr});
    }
    curl_multi_wakeup(multi_);
}

void TransferLoop::run() {
    const dispatch::ExitWatch watch;
    for (;;) {
        std::vector<Command> commands;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            // The swap keeps the lock short: transfers are set up without blocking callers of
            // start and cancel.
            commands.swap(commands_);
            stopping = stopping_;
        }
        // Applied even when stopping, so that tasks accepted just before the stop reach running_
        // and are completed as cancelled below.
        for (auto& command : commands) apply(std::move(command));
        if (stopping) break;
        int active = 0;
        curl_multi_perform(multi_, &active);
        finishDone();
        curl_multi_poll(multi_, nullptr, 0, kIdleWaitMilliseconds, nullptr);
    }
    for (auto& [identifier, running] : running_) {
        // libcurl requires an easy handle to leave the multi handle before it is cleaned up, which
        // running_.clear() does through the Transfer destructors.
        curl_multi_remove_handle(multi_, running.transfer->handle());
        complete(std::move(running.completion), failure(NetError::Kind::cancelled));
    }
    running_.clear();
    {
        std::lock_guard lock(mutex_);
        // Set only after the last libcurl call of the run, because the exit's stop takes it as the
        // sign that the thread is done.
        stopped_ = true;
    }
    stoppedChanged_.notify_all();
}

void TransferLoop::apply(Command command) {
    if (!command.request) {
        auto found = running_.find(command.identifier);
        if (found == running_.end()) return;  // finished already
        curl_multi_remove_handle(multi_, found->second.transfer->handle());
        complete(std::move(found->second.completion), failure(NetError::Kind::cancelled));
        running_.erase(found);
        return;
    }
    std::unique_ptr<Transfer> transfer;
    try {
        // An invalid request shows up here, on the transfer thread, so the caller of start learns
        // of it through the completion and not by an exception.
        transfer = std::make_unique<Transfer>(command.identifier, std::move(*command.request), settings_);
    } catch (const NetError& error) {
        complete(std::move(command.completion), Result<Response>::failure(foundation::makeError(error)));
        return;
    }
    if (const CURLMcode code = curl_multi_add_handle(multi_, transfer->handle()); code != CURLM_OK) {
        complete(std::move(command.completion), failure(NetError::Kind::other, static_cast<int>(code)));
        return;
    }
    // Identifiers must be distinct among running tasks, as cancel and finishDone look them up by
    // this key.
    running_.emplace(command.identifier, Running{std::move(transfer), std::move(command.completion)});
}

void TransferLoop::finishDone() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* handle = message->easy_handle;
        const CURLcode code = message->data.result;  // the message dies with the handle's removal
        void* owner = nullptr;
        curl_easy_getinfo(handle, CURLINFO_PRIVATE, &owner);
        auto* transfer = static_cast<Transfer*>(owner);
        // Removal comes before the retry, since a handle must leave the multi handle before it can
        // be added again.
        curl_multi_remove_handle(multi_, handle);
        // On a retry the entry in running_ stays, completion included, and the task goes on
        // unnoticed. If adding fails, the original code is reported instead.
        if (transfer->prepareRetryOnFreshConnection(code) && curl_multi_add_handle(multi_, handle) == CURLM_OK) continue;
        auto found = running_.find(transfer->identifier());
        auto result = transfer->result(code);
        if (isConnectionFailure(result)) reportConnectionFailure(transfer->request().url());
        complete(std::move(found->second.completion), std::move(result));
        // Destroys the Transfer, so its result and URL are read before this.
        running_.erase(found);
    }
}

void TransferLoop::complete(Completion completion, Result<Response> result) {
    // Posting keeps user code off the transfer thread, where a slow completion would hold up the
    // other transfers. The lambda is mutable so that it can move the result on.
    callbacks_.post(
        [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
}

}  // namespace platform::net
