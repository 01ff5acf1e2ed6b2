#include "TestSupport/ServerThread.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace testsupport {

namespace {

// The task queue of serveConnectionsOnThreadsOfTheirOwn. The server's listening thread enqueues one task
// a connection and, when it stops, shuts the queue down: the queued tasks still run, then the threads end.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t limit) : limit_(limit) {}

    void enqueue(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // A woken thread takes its task only later, so each queued task beyond the idle threads needs one more.
        if (tasks_.size() > idle_ && threads_.size() < limit_) {
            threads_.emplace_back([this] { run(); });
        } else {
            wake_.notify_one();
        }
    }

    void shutdown() override {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (auto& thread : threads) thread.join();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                --idle_;
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    const std::size_t limit_;
    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace

void serveConnectionsOnThreadsOfTheirOwn(httplib::Server& server, std::size_t limit) {
    server.new_task_queue = [limit] { return new ConnectionThreads(limit); };
}

std::thread listenInBackground(httplib::Server& server) {
    std::thread thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

int bindWithFullBacklog(httplib::Server& server, const std::string& host, int preferredPort) {
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    // Address reuse lets a restart bind its port while old connections linger; port sharing is left off,
    // so a port another server listens on counts as taken.
    server.set_socket_options([listening](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        *listening = socket;
    });
    const int port = preferredPort > 0 && server.bind_to_port(host, preferredPort)
                         ? preferredPort
                         : server.bind_to_any_port(host);
    // Listening again on a listening socket only changes its backlog.
    if (port > 0 && ::listen(*listening, SOMAXCONN) != 0) return -1;
    return port;
}

}  // namespace testsupport
