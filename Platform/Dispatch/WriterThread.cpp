#include "Platform/Dispatch/WriterThread.h"

#include "Platform/Dispatch/Internal/ExitSequence.h"
#include "Platform/Dispatch/ProcessExit.h"

#include <set>

namespace platform::dispatch {

namespace {

// Every writer alive, so that the exit and waitForEveryWriter reach them. Never destroyed: a writer may end
// during the statics' destruction.
struct Writers {
    std::mutex mutex;
    std::set<WriterThread*> alive;  // guarded by mutex
};

Writers& writers() {
    static auto* all = new Writers();
    return *all;
}

// The writer whose thread is the calling one, if any.
thread_local const WriterThread* ownWriter = nullptr;

}  // namespace

WriterThread::WriterThread() {
    static std::once_flag drained;
    std::call_once(drained, [] { drainAtProcessExit(waitForEveryWriter); });
    std::lock_guard lock(writers().mutex);
    writers().alive.insert(this);
}

WriterThread::~WriterThread() {
    {
        std::lock_guard lock(writers().mutex);
        writers().alive.erase(this);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WriterThread::loop() {
    const ExitWatch watch;
    ownWriter = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job reports its own failures; nothing may end the writer.
        }
        job = nullptr;
        lock.lock();
        ++done_;
        changed_.notify_all();
    }
}

std::uint64_t WriterThread::post(Job job) {
    internal::watchMainThreadForExit();
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
    return ++handedOver_;
}

void WriterThread::waitFor(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= ticket; });
}

void WriterThread::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    const auto ticket = handedOver_;
    changed_.wait(lock, [&] { return done_ >= ticket; });
}

void WriterThread::waitForEveryWriter() {
    // Under the lock, so that no writer ends meanwhile: a writer being destroyed waits, then runs what is
    // left itself.
    std::lock_guard lock(writers().mutex);
    for (auto* writer : writers().alive) {
        if (writer != ownWriter) writer->waitUntilIdle();
    }
}

}  // namespace platform::dispatch
