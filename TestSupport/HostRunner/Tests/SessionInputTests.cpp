// An interactive session's input: lines from a descriptor, a signal that ends the wait for one wherever it
// lands, and what a Ctrl-C does (cancel, or end the session when it follows the answer to another soon).
#include "TestSupport/HostRunner/SessionInput.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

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
    DescriptorLines lines(pipe.reader());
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
    DescriptorLines lines(pipe.reader());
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

// While no line has come, the program's work goes on between looks at the descriptor: the line typed
// meanwhile, and a signal, still end the wait; none of it is lost.
TEST(SessionInputTest, TheWorkBetweenLinesRunsWhileTheWaitLasts) {
    SessionSignals::install();
    SessionSignals::drain();
    Pipe pipe;
    int turns = 0;
    DescriptorLines lines(pipe.reader(), [&] {
        ++turns;
        if (turns == 3) pipe.write("sync\n");
        if (turns == 6) ::raise(SIGINT);
    });
    auto next = lines.next();
    EXPECT_EQ(next.kind, Kind::line);
    EXPECT_EQ(next.text, "sync");
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(lines.next().kind, Kind::interrupted);
    EXPECT_EQ(turns, 6);
    SessionSignals::drain();
    pipe.closeWriter();
    EXPECT_EQ(lines.next().kind, Kind::end);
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
