#include "Outside/TessalineImplementation/EntryWriter.h"

#include <set>

namespace outside::tessalineimplementation {

namespace {

// Every writer alive, so that the main thread's exit can run what they were handed. Never destroyed: a
// writer may end during the statics' destruction.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::set<EntryWriter*>& registry() {
    static auto* writers = new std::set<EntryWriter*>();
    return *writers;
}

// Made on each thread that hands a job over. exit() destroys the thread-local objects of the thread that
// calls it before any static object and before any exit handler, so the main thread's waits there for
// every writer, whether or not its owner is ever destroyed.
struct WaitAtExit {
    ~WaitAtExit() {
        std::lock_guard lock(registryMutex());
        for (auto* writer : registry()) writer->waitUntilIdle();
    }
};

}  // namespace

EntryWriter::EntryWriter() {
    std::lock_guard lock(registryMutex());
    registry().insert(this);
}

EntryWriter::~EntryWriter() {
    {
        std::lock_guard lock(registryMutex());
        registry().erase(this);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void EntryWriter::loop() {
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

std::uint64_t EntryWriter::post(Job job) {
    thread_local WaitAtExit waitAtExit;
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
    return ++handedOver_;
}

void EntryWriter::waitFor(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= ticket; });
}

void EntryWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    const auto ticket = handedOver_;
    changed_.wait(lock, [&] { return done_ >= ticket; });
}

}  // namespace outside::tessalineimplementation
