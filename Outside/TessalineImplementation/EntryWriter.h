// The file cache's writer: one thread that runs the jobs handed to it one at a time, in the order they were
// handed over, so that a caller on the main thread need not wait for the disk.
//
// Nothing handed over is lost at a normal end of the process: destruction runs every job left first, and
// so does the exit of a thread that handed jobs over (exit() or a return from main on the main thread),
// before any static object is destroyed, also for writers whose owner is never destroyed. A kill or a
// crash loses the jobs not yet run.
//
// Thread safety: every function may be called from any thread but the writer's own (a job that waited on
// its writer would wait for itself).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace outside::tessalineimplementation {

class EntryWriter {
public:
    using Job = std::function<void()>;

    EntryWriter();
    // Runs the jobs left, then ends the thread.
    ~EntryWriter();
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // Runs `job` after every job handed over before it, and returns at once a ticket for waitFor. An
    // exception that leaves the job is dropped. Throws std::system_error when no thread can be started
    // (nothing is handed over).
    std::uint64_t post(Job job);
    // Returns once the job of `ticket` (and so every job before it) has run.
    void waitFor(std::uint64_t ticket);
    // Returns once every job handed over before the call has run.
    void waitUntilIdle();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;          // guarded by mutex_
    std::uint64_t handedOver_ = 0;  // guarded by mutex_: jobs handed over so far
    std::uint64_t done_ = 0;        // guarded by mutex_: jobs run so far
    bool stopping_ = false;         // guarded by mutex_
    std::thread thread_;            // started by the first post
};

}  // namespace outside::tessalineimplementation
