// What an interactive session reads: its command lines, and the signals that come between them or while a
// command runs.
//
// SessionSignals holds the process's SIGINT (Ctrl-C) and SIGTERM handlers: they count the Ctrl-Cs, note when
// the last one came, mark a SIGTERM and write a byte to a pipe of their own, so that a reader of commands
// waiting on that pipe wakes whichever thread the signal landed on, and also when it landed just before the
// wait began. CommandLines shows the prompt and reads the commands, one a line: from a stream (a script), from
// a descriptor (a pipe) or from a terminal (TerminalLines.h), where a signal ends the wait for a line and the
// program's main loop may turn meanwhile, telling what happens while the prompt waits.
// SessionInterrupts decides what a Ctrl-C does: the first cancels what runs (or clears the line at the
// prompt); a second one soon after the answer to the first, with no key typed between, ends the session.
//
// Thread safety: SessionSignals' readers may run on any thread, its handlers run on whichever thread a signal
// lands on. CommandLines and SessionInterrupts are used on one thread (the main thread).
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace testsupport {

class SessionSignals {
public:
    using Clock = std::chrono::steady_clock;

    // Installs the SIGINT and SIGTERM handlers (with SA_RESTART: a signal cuts no read or write short; a
    // reader of commands learns of it from the wake pipe, the runner's waits from the counts) and makes the
    // wake pipe; again does nothing. Throws std::runtime_error when there is no pipe.
    static void install();
    // The Ctrl-Cs (SIGINTs) so far.
    static unsigned interrupts();
    // Whether a SIGTERM came.
    static bool terminated();
    // When the last Ctrl-C came (the clock's epoch when none did).
    static Clock::time_point lastInterrupt();
    // Readable from the first signal after the last drain(); -1 before install().
    static int wakeDescriptor();
    // Empties the wake pipe.
    static void drain();
};

class CommandLines {
public:
    enum class Kind { line, end, interrupted };
    struct Next {
        Kind kind;
        std::string text;  // the line, without its newline
        // `interrupted`: keys were typed since the prompt was shown (a part of a line, dropped now, or keys
        // erased again).
        bool typed = false;
    };
    // Called again and again while next() waits and neither a line nor a signal has come, between looks
    // at the input; returns after a short slice (the app's main loop turned meanwhile) with what to tell
    // the user now: whole lines, or "".
    using WhileWaiting = std::function<std::string()>;

    static constexpr const char* kPrompt = "> ";

    virtual ~CommandLines() = default;
    // Shows the prompt and answers the next line; `end` at the input's end (Ctrl-D on a terminal);
    // `interrupted` when a signal came while it waited (a part of a line read so far is dropped, as the
    // terminal drops it). What `whileWaiting` (may be empty) tells is printed where the prompt is, and the
    // prompt follows it again.
    virtual Next next(const WhileWaiting& whileWaiting = {}) = 0;
};

// Lines of a stream, the prompt on `output`; never interrupted, and never waits.
class StreamLines final : public CommandLines {
public:
    StreamLines(std::istream& input, std::ostream& output) : input_(input), output_(output) {}
    Next next(const WhileWaiting& whileWaiting = {}) override;

private:
    std::istream& input_;
    std::ostream& output_;
};

// Lines read from `descriptor` (not owned; a pipe, or a terminal whose echo is the terminal's own), the
// prompt on `output`, woken by SessionSignals' pipe when it is installed. A last line without its newline
// is a line too.
class DescriptorLines final : public CommandLines {
public:
    DescriptorLines(int descriptor, std::ostream& output) : descriptor_(descriptor), output_(output) {}
    DescriptorLines(const DescriptorLines&) = delete;
    DescriptorLines& operator=(const DescriptorLines&) = delete;
    Next next(const WhileWaiting& whileWaiting = {}) override;

private:
    const int descriptor_;
    std::ostream& output_;
    std::string buffer_;
    bool ended_ = false;
};

// Waits until `descriptor` can be read (or is closed) or a signal came (SessionSignals' pipe, once
// installed). Without `whileWaiting` it blocks; with it, it calls it between looks and hands what it answers,
// when not empty, to `tell`.
enum class InputReady { input, signal };
InputReady waitForInput(int descriptor, const CommandLines::WhileWaiting& whileWaiting,
                        const std::function<void(const std::string& told)>& tell);

class SessionInterrupts {
public:
    using Clock = std::chrono::steady_clock;
    enum class Answer { cancel, end };

    // How soon after the answer to a Ctrl-C (the prompt shown again) a second one ends the session.
    static constexpr std::chrono::milliseconds kMoment{2000};

    // Where the Ctrl-Cs come from: their count, when the last came, and the emptying of what woke the reader.
    struct Signals {
        std::function<unsigned()> count;
        std::function<Clock::time_point()> last;
        std::function<bool()> terminated;
        std::function<void()> drain;
    };

    // Over SessionSignals and the real clock.
    SessionInterrupts();
    SessionInterrupts(Signals signals, std::function<Clock::time_point()> now);
    SessionInterrupts(const SessionInterrupts&) = delete;
    SessionInterrupts& operator=(const SessionInterrupts&) = delete;

    // Whether a Ctrl-C came that is not answered yet, or a SIGTERM came: what the runner's waits ask.
    bool pending() const;
    bool terminated() const;
    // Answers the Ctrl-Cs that came and takes them as answered: `end` when two came at once, or when one
    // came while the answer to the one before was still shown (before the prompt, or within kMoment of it)
    // with no key typed between; else `cancel`.
    Answer answer();
    // The prompt is shown: the moment of a Ctrl-C just answered starts.
    void prompted();
    // Keys were typed (a line, or a part of one): the next Ctrl-C is a first one again.
    void typed();

private:
    Signals signals_;
    std::function<Clock::time_point()> now_;
    unsigned answered_ = 0;
    // A Ctrl-C was answered and no key typed since; when the prompt came back after it.
    bool armed_ = false;
    std::optional<Clock::time_point> promptedAt_;
};

}  // namespace testsupport
