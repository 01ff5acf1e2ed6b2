/*
 * Feeds command lines to a session and decides what the signals between them do. The signal
 * handler only records what came and writes a byte to a pipe; waitForInput polls that pipe beside
 * the input, next() then returns `interrupted`, and SessionInterrupts compares the signal count
 * with what it has answered. The pipe stays readable until it is drained, so an interrupted line
 * has to be followed by answer(), or the next wait ends at once.
 */
#include "TestSupport/HostRunner/SessionInput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <istream>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

// Touched by the handlers: lock-free atomics and a pipe's write end only.
std::atomic<unsigned> interruptCount{0};
std::atomic<long long> lastInterruptNanoseconds{0};
std::atomic<bool> terminatedBySignal{false};
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

extern "C" void onSessionSignal(int number) {
    // The calls below may change errno, and the code this signal cut into may be about to read it.
    const int saved = errno;
    if (number == SIGINT) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Stored before the count goes up, so a reader that sees the new count finds this time or
        // a later one.
        lastInterruptNanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        ++interruptCount;
    } else {
        terminatedBySignal = true;
    }
    // A full pipe has woken its reader already.
    [[maybe_unused]] const auto written = ::write(wakePipe[1], "!", 1);
    errno = saved;
}

}  // namespace

void SessionSignals::install() {
    static std::once_flag once;
    // When the pipe cannot be made, the throw leaves the flag unset and a later call tries again.
    std::call_once(once, [] {
        // Both ends are nonblocking: the handler must not hang on a full pipe, and drain() has to
        // stop at an empty one. The pipe comes before the handlers, which write to it.
        if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the signals");
        struct sigaction action {};
        action.sa_handler = onSessionSignal;
        // A write to the terminal is not cut short (that would end the output); the pipe wakes a reader.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    });
}

unsigned SessionSignals::interrupts() { return interruptCount; }

bool SessionSignals::terminated() { return terminatedBySignal; }

SessionSignals::Clock::time_point SessionSignals::lastInterrupt() {
    // The steady clock is the monotonic one.
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(lastInterruptNanoseconds.load())));
}

int SessionSignals::wakeDescriptor() { return wakePipe[0]; }

void SessionSignals::drain() {
    if (wakePipe[0] < 0) return;
    char bytes[64];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

CommandLines::Next StreamLines::next(const WhileWaiting&) {
    output_ << kPrompt << std::flush;
    std::string line;
    if (!std::getline(input_, line)) return {Kind::end, {}};
    return {Kind::line, std::move(line)};
}

InputReady waitForInput(int descriptor, const CommandLines::WhileWaiting& whileWaiting,
                        const std::function<void(const std::string& told)>& tell) {
    for (;;) {
        const int wake = SessionSignals::wakeDescriptor();
        pollfd descriptors[2] = {{descriptor, POLLIN, 0}, {wake, POLLIN, 0}};
        // With `whileWaiting` each look returns at once and the pause is the callback's own slice.
        // Without it poll blocks, so the branch that calls it is not reached with an empty
        // function.
        const int ready = ::poll(descriptors, wake >= 0 ? 2 : 1, whileWaiting ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;  // the wake pipe tells
        if (ready == 0) {
            if (const auto told = whileWaiting(); !told.empty()) tell(told);
            continue;
        }
        // Looked at before the input, so a signal wins over input that is ready at the same
        // moment.
        if (ready > 0 && wake >= 0 && (descriptors[1].revents & POLLIN)) return InputReady::signal;
        // Readable, closed, or failed: the read says which.
        if (ready < 0 || descriptors[0].revents != 0) return InputReady::input;
    }
}

CommandLines::Next DescriptorLines::next(const WhileWaiting& whileWaiting) {
    output_ << kPrompt << std::flush;
    const auto tell = [&](const std::string& told) { output_ << told << kPrompt << std::flush; };
    for (;;) {
        // One read may bring several lines: of "a\nb\n" this call gives "a" and the next gives "b"
        // without polling.
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return {Kind::line, std::move(line)};
        }
        if (ended_) {
            if (buffer_.empty()) return {Kind::end, {}};
            // The exchange empties the buffer, so the call after this one answers `end`.
            return {Kind::line, std::exchange(buffer_, {})};
        }
        if (waitForInput(descriptor_, whileWaiting, tell) == InputReady::signal) {
            const bool typed = !buffer_.empty();
            buffer_.clear();
            return {Kind::interrupted, {}, typed};
        }
        char bytes[4096];
        const auto count = ::read(descriptor_, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            ended_ = true;
            continue;
        }
        buffer_.append(bytes, static_cast<std::size_t>(count));
    }
}

SessionInterrupts::SessionInterrupts()
    : SessionInterrupts(Signals{SessionSignals::interrupts, SessionSignals::lastInterrupt, SessionSignals::terminated,
                                SessionSignals::drain},
                        [] { return Clock::now(); }) {}

// `answered_` reads `signals_`, which is declared earlier and so is set first. Ctrl-Cs from before
// this object count as answered; an earlier SIGTERM still shows as pending.
SessionInterrupts::SessionInterrupts(Signals signals, std::function<Clock::time_point()> now)
    : signals_(std::move(signals)), now_(std::move(now)), answered_(signals_.count()) {}

bool SessionInterrupts::pending() const { return signals_.terminated() || signals_.count() != answered_; }

bool SessionInterrupts::terminated() const { return signals_.terminated(); }

SessionInterrupts::Answer SessionInterrupts::answer() {
    // Drained before the count is read: a Ctrl-C that lands in between is counted here and at
    // worst leaves a spare wake. The other way round, its wake could be lost while it is still
    // unanswered.
    signals_.drain();
    const unsigned count = signals_.count();
    const unsigned fresh = count - answered_;
    answered_ = count;
    if (fresh == 0) return Answer::cancel;  // a wake of a Ctrl-C answered already: nothing changes
    // With the prompt back at 10.0 s, a Ctrl-C at 11.5 s ends the session and one at 12.5 s
    // cancels. While no prompt has followed the last answer, a further Ctrl-C is soon whatever its
    // time.
    const bool soon = armed_ && (!promptedAt_ || signals_.last() - *promptedAt_ <= kMoment);
    if (fresh >= 2 || soon) return Answer::end;
    armed_ = true;
    promptedAt_.reset();
    return Answer::cancel;
}

void SessionInterrupts::prompted() {
    // Only the first prompt after an answer starts the moment; later ones do not prolong it.
    if (armed_ && !promptedAt_) promptedAt_ = now_();
}

void SessionInterrupts::typed() {
    armed_ = false;
    promptedAt_.reset();
}

}  // namespace testsupport
