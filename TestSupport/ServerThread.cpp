#include "TestSupport/ServerThread.h"

#include <httplib.h>

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace testsupport {

namespace {

class ConnectionThreads;

// One connection being served, on the thread that serves it.
struct Connection {
    using Clock = std::chrono::steady_clock;

    ConnectionThreads* threads = nullptr;
    // Guarded by the queue's mutex: the connection's socket from the start of its TLS handshake until its
    // TLS state is freed, which the server library does before it closes the socket, so that the deadline
    // keeper never shuts down a socket number that was closed and reused since.
    int socket = -1;
    // Guarded by the queue's mutex: where the connection is in the list of deadlines, while it has one.
    std::optional<std::list<Connection*>::iterator> watched;
    Clock::time_point deadline;
};

// The connection the current thread serves, if any.
thread_local Connection* currentConnection = nullptr;

// The task queue of serveConnectionsOnThreadsOfTheirOwn. The server's listening thread enqueues one task
// a connection and, when it stops, shuts the queue down: the queued tasks still run, then the threads end.
// Every deadline is the same time after the moment it is set, so the list of deadlines is in the order
// they were set, and the keeper looks at its front only.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(ConnectionThreadOptions options) : options_(std::move(options)) {
        if (!options_.startThread) {
            options_.startThread = [](std::function<void()> work) { return std::thread(std::move(work)); };
        }
    }

    void enqueue(std::function<void()> task) override {
        std::list<std::thread> retired;
        bool queued = false;
        {
            std::lock_guard lock(mutex_);
            retired.splice(retired.end(), retired_);
            if (!keeper_.joinable()) keeper_ = tryStart([this] { keepDeadlines(); });
            queued = queue(task);
        }
        for (auto& thread : retired) thread.join();
        // No thread serves and none can be started: the listening thread serves the connection.
        if (!queued) serve(task);
    }

    void shutdown() override {
        std::list<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            threads.splice(threads.end(), threads_);
            threads.splice(threads.end(), retired_);
        }
        wake_.notify_all();
        // The keeper still closes connections past their deadline, so that every thread ends.
        for (auto& thread : threads) thread.join();
        {
            std::lock_guard lock(mutex_);
            keeperStopping_ = true;
        }
        keeperWake_.notify_all();
        if (keeper_.joinable()) keeper_.join();
    }

    // The connection's TLS handshake starts on `socket`: its first deadline begins.
    void handshakeStarted(Connection& connection, int socket) noexcept {
        std::lock_guard lock(mutex_);
        connection.socket = socket;
        watch(connection);
    }

    // The connection's TLS state is freed: its socket is about to be closed.
    void tlsEnded(Connection& connection) noexcept {
        std::lock_guard lock(mutex_);
        unwatch(connection);
        connection.socket = -1;
    }

    // The connection's request is in, header and body: it has no deadline while it is answered.
    void requestReceived(Connection& connection) noexcept {
        std::lock_guard lock(mutex_);
        unwatch(connection);
    }

    // The connection's answer is written: its next request has a deadline.
    void answered(Connection& connection) noexcept {
        std::lock_guard lock(mutex_);
        if (connection.socket < 0) return;
        unwatch(connection);
        watch(connection);
    }

private:
    // Queues `task`, starting a thread when it needs one. False, leaving `task` as it was, when no thread
    // serves and none can be started. REQUIRES: mutex_ held.
    bool queue(std::function<void()>& task) {
        try {
            tasks_.push_back(std::move(task));
        } catch (const std::exception&) {
            return false;
        }
        // A woken thread takes its task only later, so each queued task beyond the idle threads needs one more.
        if (tasks_.size() > idle_ && threads_.size() < options_.limit && startThread()) return true;
        if (threads_.empty()) {
            task = std::move(tasks_.back());
            tasks_.pop_back();
            return false;
        }
        wake_.notify_one();
        return true;
    }

    // Starts a thread running `work`; an empty thread when none can be started.
    std::thread tryStart(std::function<void()> work) noexcept {
        try {
            return options_.startThread(std::move(work));
        } catch (const std::exception&) {
            return {};
        }
    }

    // Starts a serving thread; false when none can be started. REQUIRES: mutex_ held.
    bool startThread() {
        try {
            threads_.emplace_back();
        } catch (const std::exception&) {
            return false;
        }
        auto thread = tryStart([this] { run(); });
        if (!thread.joinable()) {
            threads_.pop_back();
            return false;
        }
        threads_.back() = std::move(thread);
        return true;
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool ready =
                wake_.wait_for(lock, options_.idleTimeout, [this] { return stopping_ || !tasks_.empty(); });
            --idle_;
            if (tasks_.empty()) {
                if (!ready) retire();
                return;
            }
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            serve(task);
            lock.lock();
        }
    }

    // Moves the calling thread from the serving threads to those the next enqueue or the shutdown joins.
    // REQUIRES: mutex_ held, not stopping.
    void retire() {
        const auto self = std::this_thread::get_id();
        for (auto thread = threads_.begin(); thread != threads_.end(); ++thread) {
            if (thread->get_id() != self) continue;
            retired_.splice(retired_.end(), threads_, thread);
            return;
        }
    }

    void serve(std::function<void()>& task) {
        Connection connection;
        connection.threads = this;
        currentConnection = &connection;
        task();
        currentConnection = nullptr;
        std::lock_guard lock(mutex_);
        unwatch(connection);
    }

    // REQUIRES (these two): mutex_ held.
    // Gives the connection a deadline; without memory for it, the connection has none.
    void watch(Connection& connection) noexcept {
        connection.deadline = Connection::Clock::now() + options_.requestTimeout;
        try {
            connection.watched = watched_.insert(watched_.end(), &connection);
        } catch (const std::exception&) {
            return;
        }
        if (watched_.size() == 1) keeperWake_.notify_one();
    }

    void unwatch(Connection& connection) noexcept {
        if (!connection.watched) return;
        watched_.erase(*connection.watched);
        connection.watched.reset();
    }

    // Closes each connection whose deadline passed, until the queue has shut down.
    void keepDeadlines() {
        std::unique_lock lock(mutex_);
        while (!keeperStopping_) {
            if (watched_.empty()) {
                keeperWake_.wait(lock);
                continue;
            }
            auto* const connection = watched_.front();
            // A copy: the connection may end while the keeper waits.
            const auto deadline = connection->deadline;
            if (deadline > Connection::Clock::now()) {
                keeperWake_.wait_until(lock, deadline);
                continue;
            }
            ::shutdown(connection->socket, SHUT_RDWR);
            unwatch(*connection);
        }
    }

    ConnectionThreadOptions options_;
    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::list<std::thread> threads_;
    // Threads that ended for want of work, to be joined.
    std::list<std::thread> retired_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
    // The connections with a deadline, earliest first.
    std::list<Connection*> watched_;
    std::condition_variable keeperWake_;
    std::thread keeper_;
    bool keeperStopping_ = false;
};

void onTLSStateFreed(void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
    if (auto* const connection = static_cast<Connection*>(data)) connection->threads->tlsEnded(*connection);
}

// Where a connection's TLS state keeps its Connection.
int connectionIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, onTLSStateFreed);
    return index;
}

void onTLSInfo(const SSL* ssl, int where, int) {
    auto* const connection = currentConnection;
    if (!(where & SSL_CB_HANDSHAKE_START) || !connection || SSL_get_ex_data(ssl, connectionIndex())) return;
    // The callback is handed its own connection's state, which it may mark.
    if (connectionIndex() < 0 || !SSL_set_ex_data(const_cast<SSL*>(ssl), connectionIndex(), connection)) return;
    connection->threads->handshakeStarted(*connection, SSL_get_fd(ssl));
}

}  // namespace

void serveConnectionsOnThreadsOfTheirOwn(httplib::SSLServer& server, ConnectionThreadOptions options) {
    server.new_task_queue = [options = std::move(options)] { return new ConnectionThreads(options); };
    connectionIndex();
    SSL_CTX_set_info_callback(server.ssl_context(), onTLSInfo);
    server.set_logger([](const httplib::Request&, const httplib::Response&) {
        if (auto* const connection = currentConnection) connection->threads->answered(*connection);
    });
}

RequestHandler boundedRequestHandler(RequestHandler handler) {
    return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        if (auto* const connection = currentConnection) connection->threads->requestReceived(*connection);
        handler(request, response);
    };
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
