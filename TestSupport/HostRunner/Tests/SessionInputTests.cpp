// An interactive session's input: lines from a descriptor, a signal that ends the wait for one wherever it
// lands, what is told while the prompt waits, the line typed on a terminal edited and drawn again under what
// is told, and what a Ctrl-C does (cancel, or end the session when it follows the answer to another soon).
#include "TestSupport/HostRunner/SessionInput.h"
#include "TestSupport/HostRunner/TerminalLines.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>
#include <streambuf>
#include <utility>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using Kind = CommandLines::Kind;

class Pipe {
public:
    Pipe() {
        if (::pipe(ends_) != 0) throw std::runtime_error("no pipe");
    }
    ~Pipe() {
        closeWriter();
        ::close(ends_[0]);
    }
    int reader() const { return ends_[0]; }
    void write(const std::string& text) { ASSERT_EQ(::write(ends_[1], text.data(), text.size()), ssize_t(text.size())); }
    void closeWriter() {
        if (ends_[1] >= 0) ::close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2];
};

TEST(SessionInputTest, ADescriptorGivesItsLinesAPartLastLineAndItsEnd) {
    Pipe pipe;
    std::ostringstream output;
    DescriptorLines lines(pipe.reader(), output);
    pipe.write("tabs\nwait 1\n\ntap \"Zo\xc3\xab\"");
    pipe.closeWriter();
    std::vector<std::string> read;
    for (auto next = lines.next(); next.kind == Kind::line; next = lines.next()) read.push_back(next.text);
    EXPECT_EQ(read, (std::vector<std::string>{"tabs", "wait 1", "", "tap \"Zo\xc3\xab\""}));
    EXPECT_EQ(lines.next().kind, Kind::end);
}

// A Ctrl-C that landed before the wait began, and one sent by another thread while it waits, both end it;
// what was typed of a line before is dropped.
TEST(SessionInputTest, ASignalEndsTheWaitForALineWhereverItLands) {
    SessionSignals::install();
    SessionSignals::drain();
    Pipe pipe;
    std::ostringstream output;
    DescriptorLines lines(pipe.reader(), output);
    const unsigned before = SessionSignals::interrupts();

    pipe.write("edit Pho");
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_EQ(lines.next().kind, Kind::interrupted);
    SessionSignals::drain();

    std::thread sender([] {
        std::this_thread::sleep_for(50ms);
        ::kill(::getpid(), SIGINT);
    });
    EXPECT_EQ(lines.next().kind, Kind::interrupted);
    sender.join();
    SessionSignals::drain();
    EXPECT_EQ(SessionSignals::interrupts(), before + 2);

    pipe.write("tabs\n");
    const auto next = lines.next();
    EXPECT_EQ(next.kind, Kind::line);
    EXPECT_EQ(next.text, "tabs");
}

// While no line has come, the program's work goes on between looks at the descriptor, and what it tells is
// printed at once, the prompt after it again: the line typed meanwhile, and a signal, still end the wait;
// none of it is lost. A signal after a part of a line says that keys were typed.
TEST(SessionInputTest, TheWorkBetweenLinesRunsAndTellsWhileTheWaitLasts) {
    SessionSignals::install();
    SessionSignals::drain();
    Pipe pipe;
    std::ostringstream output;
    DescriptorLines lines(pipe.reader(), output);
    int turns = 0;
    const auto work = [&] {
        ++turns;
        if (turns == 2) return std::string("uploaded: a draft\n");
        if (turns == 3) pipe.write("sync\n");
        if (turns == 5) pipe.write("tab");
        if (turns == 6) ::raise(SIGINT);
        return std::string();
    };
    auto next = lines.next(work);
    EXPECT_EQ(next.kind, Kind::line);
    EXPECT_EQ(next.text, "sync");
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(output.str(), "> uploaded: a draft\n> ");
    const auto interrupted = lines.next(work);
    EXPECT_EQ(interrupted.kind, Kind::interrupted);
    EXPECT_TRUE(interrupted.typed);
    EXPECT_EQ(turns, 6);
    SessionSignals::drain();
    pipe.closeWriter();
    EXPECT_EQ(lines.next(work).kind, Kind::end);
}

// A pseudo terminal: the test types on its controller side, TerminalLines reads its other side.
class Terminal {
public:
    Terminal() {
        if (::openpty(&controller_, &terminal_, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("no terminal");
        }
    }
    ~Terminal() {
        ::close(controller_);
        ::close(terminal_);
    }
    int descriptor() const { return terminal_; }
    void type(const std::string& keys) {
        ASSERT_EQ(::write(controller_, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    tcflag_t localModes() const {
        termios settings{};
        ::tcgetattr(terminal_, &settings);
        return settings.c_lflag;
    }

private:
    int controller_ = -1;
    int terminal_ = -1;
};

// On a terminal the keys are edited and echoed here while the prompt waits (the terminal's own line mode
// and echo are back once a line came); what is told meanwhile goes on a line of its own, and the line
// typed so far is drawn again under it, whole; an escape sequence and other control keys are dropped; keys
// typed ahead are taken at the next prompt. (The terminal takes keys in the mode it is in when it reads
// them, so each is typed while the wait runs, and told once what came before is shown.)
TEST(SessionInputTest, ATerminalsLineIsEditedAndDrawnAgainUnderWhatIsTold) {
    SessionSignals::install();
    SessionSignals::drain();
    Terminal terminal;
    const auto lineModes = terminal.localModes();
    ASSERT_TRUE(lineModes & ICANON);
    std::ostringstream output;
    TerminalLines lines(terminal.descriptor(), output);
    int step = 0;
    const auto shows = [&](const std::string& text) { return output.str().find(text) != std::string::npos; };
    const auto work = [&]() -> std::string {
        if (step == 0) {
            EXPECT_FALSE(terminal.localModes() & (ICANON | ECHO));
            terminal.type("tabx\x7f\x1b[D");
            ++step;
        } else if (step == 1 && shows("\b \b")) {
            ++step;
            return "uploaded: a draft\n";
        } else if (step == 2) {
            terminal.type(" 1\x01\nedit Phone 12\x17\x15sync\n\x04");
            ++step;
        }
        return {};
    };
    const auto next = lines.next(work);
    EXPECT_EQ(next.kind, Kind::line);
    EXPECT_EQ(next.text, "tab 1");
    EXPECT_EQ(terminal.localModes(), lineModes);
    EXPECT_EQ(output.str(), "\r\033[K> tabx\b \b\r\033[Kuploaded: a draft\n\r\033[K> tab 1\n");

    // The kill and word-erase keys; a Ctrl-D on an empty line ends the input.
    output.str("");
    const auto typed = lines.next(work);
    EXPECT_EQ(typed.text, "sync");
    EXPECT_EQ(output.str(), "\r\033[K> edit Phone 12\r\033[K> edit Phone \r\033[K> sync\n");
    EXPECT_EQ(lines.next(work).kind, Kind::end);

    // A line and a Ctrl-D typed while no prompt waits (a command runs): the terminal, in its line mode, keeps
    // them for the next prompt.
    terminal.type("tabs\n\x04");
    int turns = 0;
    const auto atMost = [&]() -> std::string {
        if (++turns == 100000) ::raise(SIGINT);  // an input that never ends ends the wait so
        return {};
    };
    EXPECT_EQ(lines.next(atMost).text, "tabs");
    EXPECT_EQ(lines.next(atMost).kind, Kind::end);
    SessionSignals::drain();
}

// What a terminal shows of a stream: only what was flushed to it, as a line-buffered output that ends no line.
class FlushedOutput : public std::streambuf {
public:
    const std::string& shown() const { return shown_; }

protected:
    int_type overflow(int_type character) override {
        if (character != traits_type::eof()) buffered_ += traits_type::to_char_type(character);
        return character;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        buffered_.append(text, static_cast<std::size_t>(count));
        return count;
    }
    int sync() override {
        shown_ += std::exchange(buffered_, {});
        return 0;
    }

private:
    std::string buffered_;
    std::string shown_;
};

// What is told while the prompt waits is on the screen at once, the prompt and the line typed so far under it,
// not only once something later flushes the output.
TEST(SessionInputTest, OnATerminalWhatIsToldIsShownAtOnceWithThePromptAndTheLineUnderIt) {
    SessionSignals::install();
    SessionSignals::drain();
    Terminal terminal;
    FlushedOutput screen;
    std::ostream output(&screen);
    TerminalLines lines(terminal.descriptor(), output);
    int step = 0;
    const auto work = [&]() -> std::string {
        if (step == 0) {
            terminal.type("tab");
            ++step;
        } else if (step == 1 && screen.shown().ends_with("> tab")) {
            ++step;
            return "uploaded: a draft\n";
        } else if (step == 2) {
            EXPECT_TRUE(screen.shown().ends_with("uploaded: a draft\n\r\033[K> tab")) << screen.shown();
            terminal.type(" 0\n");
            ++step;
        }
        return {};
    };
    EXPECT_EQ(lines.next(work).text, "tab 0");
    EXPECT_EQ(step, 3);
}

// A Ctrl-C ends the wait with the terminal's "^C" and drops what was typed of the line; it says whether keys
// were typed since the prompt (also when they were erased again), which makes it a first Ctrl-C.
TEST(SessionInputTest, ACtrlCOnATerminalDropsTheLineTypedSoFar) {
    SessionSignals::install();
    SessionSignals::drain();
    Terminal terminal;
    std::ostringstream output;
    TerminalLines lines(terminal.descriptor(), output);
    bool typed = false;
    const auto work = [&]() -> std::string {
        if (!typed) terminal.type("edit Pho");
        typed = true;
        if (output.str().ends_with("edit Pho")) ::raise(SIGINT);
        return {};
    };
    const auto interrupted = lines.next(work);
    EXPECT_EQ(interrupted.kind, Kind::interrupted);
    EXPECT_TRUE(interrupted.typed);
    SessionSignals::drain();
    EXPECT_EQ(output.str(), "\r\033[K> edit Pho^C");
    output.str("");
    typed = false;
    const auto next = lines.next([&]() -> std::string {
        if (!typed) terminal.type("tabs\n");
        typed = true;
        return {};
    });
    EXPECT_EQ(next.text, "tabs");
    EXPECT_EQ(output.str(), "\r\033[K> tabs\n");

    // No key since the prompt; keys typed and erased.
    for (const auto& [keys, shown] :
         {std::pair<std::string, std::string>{"", "\r\033[K> "}, {"tabs\x15", "\r\033[K> tabs\r\033[K> "}}) {
        SCOPED_TRACE(keys);
        output.str("");
        typed = false;
        const auto answered = lines.next([&]() -> std::string {
            if (!typed) terminal.type(keys);
            typed = true;
            if (output.str() == shown) ::raise(SIGINT);
            return {};
        });
        EXPECT_EQ(answered.kind, Kind::interrupted);
        EXPECT_EQ(answered.typed, !keys.empty());
        SessionSignals::drain();
    }
}

TEST(SessionInputTest, ASecondCtrlCEndsTheSessionOnlyRightAfterTheAnswerToTheFirst) {
    using Answer = SessionInterrupts::Answer;
    using Clock = SessionInterrupts::Clock;
    const struct Case {
        const char* name;
        unsigned atOnce;     // Ctrl-Cs that came before the first answer
        bool prompted;       // the prompt came back after the first answer
        bool typed;          // a line was typed after it
        double secondAfter;  // seconds from the prompt to a second Ctrl-C; below 0: none
        Answer expected;     // the answer to the last Ctrl-C
    } cases[] = {
        {"one Ctrl-C cancels", 1, false, false, -1, Answer::cancel},
        {"two at once end", 2, false, false, -1, Answer::end},
        {"a second one soon after the prompt ends", 1, true, false, 1, Answer::end},
        {"a second one after the moment cancels", 1, true, false, 3, Answer::cancel},
        {"a second one after a typed line cancels", 1, true, true, 0.5, Answer::cancel},
        {"a second one before the prompt is back ends", 1, false, false, 0, Answer::end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned count = 0;
        const auto start = Clock::time_point(100s);
        Clock::time_point last = start, now = start;
        SessionInterrupts interrupts({[&] { return count; }, [&] { return last; }, [] { return false; }, [] {}},
                                     [&] { return now; });
        EXPECT_FALSE(interrupts.pending());
        count += c.atOnce;
        EXPECT_TRUE(interrupts.pending());
        const auto first = interrupts.answer();
        EXPECT_FALSE(interrupts.pending());
        if (c.secondAfter < 0) {
            EXPECT_EQ(first, c.expected);
            continue;
        }
        EXPECT_EQ(first, Answer::cancel);
        now = start + 100ms;
        if (c.prompted) interrupts.prompted();
        if (c.typed) interrupts.typed();
        ++count;
        last = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c.secondAfter));
        EXPECT_EQ(interrupts.answer(), c.expected);
    }
}

}  // namespace
}  // namespace testsupport
