/*
 * Drives the runner as a child process through its interactive commands, kills it at a chosen
 * moment and counts what reached the server. prepare() must come first, since it fills the data
 * root that the later runs open again. Each run() then uses two children in turn over that folder:
 * one is killed around the edit, the next is polled until its queue is empty. The server's edit
 * log in the run folder links them, and is read after each child has ended.
 */
#include "TestSupport/HostRunner/OfflineEditTrial.h"

#include "Platform/Foundation/JSON.h"
#include "TestSupport/HostRunner/ChildRun.h"

#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Covers the child's whole start as well as the taps before it goes offline, hence longer than the
// limit for one command.
constexpr auto kStartLimit = 120s;
constexpr auto kCommandLimit = 60s;
constexpr int kRecoveryWaits = 60;

// Ignores SIGPIPE while it lives: writing to a killed child's input must not end the caller.
class NoBrokenPipeSignal {
public:
    // The signal setting is process-wide, so the earlier handler is kept and put back on
    // destruction.
    NoBrokenPipeSignal() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
    ~NoBrokenPipeSignal() { std::signal(SIGPIPE, previous_); }
    NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
    NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;

private:
    void (*previous_)(int);
};

// Whether the last short line of `text` ("shown: ...; server running, online; drafts N", and what the home
// or a sync shows after it) says the monitor sees the server and no draft is queued.
bool onlineWithoutDrafts(const std::string& text) {
    // Searches from the end because the text holds every earlier short line too, and an older
    // "drafts 0" must not count.
    const auto at = text.rfind("; drafts ");
    if (at == std::string::npos) return false;
    const auto begin = text.rfind('\n', at);
    const auto line = text.substr(begin == std::string::npos ? 0 : begin + 1);
    const std::string online = ", online; drafts 0";
    const auto found = line.find(online);
    // The character after the 0 must already be there, which shows that the number was received in
    // full. Text ending in "drafts 0" is not accepted yet, while "drafts 0" with a newline or ";"
    // after it is.
    return found != std::string::npos && found + online.size() < line.size() &&
           (line[found + online.size()] == '\n' || line[found + online.size()] == ';');
}

std::vector<std::string> arguments(const std::filesystem::path& runFolder, long records, bool fresh) {
    std::vector<std::string> list{"--run-folder", runFolder.string(), "--records", std::to_string(records),
                                  "--interactive"};
    if (fresh) list.push_back("--fresh");
    return list;
}

// Gives each trial its own value, so that edits of earlier trials in the same log are not counted:
// 7 becomes "(628) 555-0007". The index must not be negative, and indexes 10000 apart share a
// number.
std::string phoneOf(int index) {
    const auto digits = std::to_string(index % 10000);
    return "(628) 555-" + std::string(4 - digits.size(), '0') + digits;
}

}  // namespace

std::size_t serverEditsWithPhone(const std::filesystem::path& runFolder, const std::string& phone) {
    // A log that can't be opened yields no lines and so counts as 0 edits.
    std::ifstream log(runFolder / "server" / "record-edits.jsonl");
    std::size_t count = 0;
    for (std::string line; std::getline(log, line);) {
        const auto edit = platform::foundation::parseJSON(line);
        if (!edit || !edit->is_object()) continue;
        const auto fields = edit->find("fields");
        if (fields != edit->end() && platform::foundation::stringMember(*fields, "Phone") == phone) ++count;
    }
    return count;
}

bool OfflineEditOutcome::sound() const {
    // With a save reported, counts of 0 then 1 or 1 then 1 pass and 0 then 0 fails as a lost edit.
    // Without one, 0 then 0 passes too. The second count may not be below the first, as the log
    // keeps what it took.
    return error.empty() && recovered && takenAfterKill <= 1 && takenAfterRecovery <= 1 &&
           takenAfterRecovery >= takenAfterKill && (!saved || takenAfterRecovery == 1);
}

std::string OfflineEditOutcome::describe() const {
    return "killed " + std::to_string(killedAfter.count()) + " ms after " +
           (anchor == OfflineEditAnchor::offline ? "going offline, " : "coming online, ") +
           (saved ? "saved" : "not said to be saved") + ", on the server " + std::to_string(takenAfterKill) + " then " +
           std::to_string(takenAfterRecovery) + " times, " + (recovered ? "recovered" : "not recovered") +
           (error.empty() ? "" : "; " + error);
}

OfflineEditTrial::OfflineEditTrial(std::filesystem::path program, std::filesystem::path runFolder, long recordsPerType)
    : program_(std::move(program)), runFolder_(std::move(runFolder)), recordsPerType_(recordsPerType) {}

bool OfflineEditTrial::prepare(std::string& error) const {
    const NoBrokenPipeSignal quiet;
    ChildRun child(program_.string(), arguments(runFolder_, recordsPerType_, true), ChildRun::Output::pipeWithInput);
    child.send("sync\nquit\n");
    child.closeInput();
    // The exit status alone is not enough: a failed command is printed and the session goes on to
    // "quit", so the sync's own completion line is looked for as well.
    if (child.wait() != 0 || child.text().find("sync: completed:") == std::string::npos) {
        error = child.text();
        return false;
    }
    return true;
}

OfflineEditOutcome OfflineEditTrial::run(int index, OfflineEditAnchor anchor, std::chrono::milliseconds killAfter) const {
    const NoBrokenPipeSignal quiet;
    OfflineEditOutcome outcome;
    outcome.anchor = anchor;
    outcome.killedAfter = killAfter;
    const auto value = phoneOf(index);
    {
        ChildRun child(program_.string(), arguments(runFolder_, recordsPerType_, false), ChildRun::Output::pipeWithInput);
        // The whole script is sent at once and the child paces itself by its waits, so this side
        // only watches the output and picks the moment to kill.
        child.send("tap packlet_object_row\nwait 1\ntap packlet_record_row\nwait 2\noffline\nwait 0.5\nedit Phone " +
                   value + "\nwait 0.5\nsave\nwait 0.5\nonline\nwait 5\nquit\n");
        if (!child.waitForText("offline: the server stopped", kStartLimit)) {
            outcome.error = "the run never went offline:\n" + child.text();
            return outcome;
        }
        // A fixed point in time, so the wait for the save counts towards killAfter. With 1500 ms
        // and the save seen after about 1000, some 500 are left to sleep.
        auto deadline = Clock::now() + killAfter;
        if (anchor == OfflineEditAnchor::online) {
            outcome.saved = child.waitForText("save: Saved", kCommandLimit);
            if (!outcome.saved || !child.waitForText("online: the server runs", kCommandLimit)) {
                outcome.error = "the run never came back online:\n" + child.text();
                return outcome;
            }
            // Counting starts again here, because for this anchor the time runs from coming back
            // online.
            deadline = Clock::now() + killAfter;
        } else {
            // A kill due before the save report leaves this false, and sound() then accepts the
            // edit either once or not at all.
            outcome.saved = child.waitForText("save: Saved", killAfter);
        }
        std::this_thread::sleep_until(deadline);
        child.signal(SIGKILL);
        // The killed process must be gone before its log is read and the next run opens the same
        // data root.
        child.wait();
    }
    outcome.takenAfterKill = serverEditsWithPhone(runFolder_, value);

    // Started without --fresh, since the draft queue left by the killed run is what this run has
    // to upload.
    ChildRun next(program_.string(), arguments(runFolder_, recordsPerType_, false), ChildRun::Output::pipeWithInput);
    for (int wait = 0; wait < kRecoveryWaits && !outcome.recovered; ++wait) {
        next.send("wait 1\n");
        if (!next.waitForText("; drafts ", kCommandLimit)) break;
        // Polled once a round, and the loop ends at the first short line that shows an empty queue
        // while online.
        outcome.recovered = onlineWithoutDrafts(next.text());
    }
    next.send("quit\n");
    next.closeInput();
    const int status = next.wait();
    if (status != 0) {
        // A bad exit overrides an empty queue seen earlier, so such a trial can't pass as
        // recovered.
        outcome.recovered = false;
        outcome.error = "the next run ended with " + std::to_string(status) + ":\n" + next.text();
    }
    outcome.takenAfterRecovery = serverEditsWithPhone(runFolder_, value);
    return outcome;
}

}  // namespace testsupport
