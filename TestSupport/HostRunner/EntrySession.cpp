#include "TestSupport/HostRunner/EntrySession.h"

#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SessionInput.h"

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

constexpr std::size_t kLogLines = 20;
constexpr double kLongestWait = 600;
constexpr const char* kHelp =
    "commands: dump, tabs, tab N (0 is the first), tap ID|\"text\", type ID|\"text\" TEXT (replaces what the field holds; no TEXT "
    "empties it), back, refresh, wait S, shot, sync, server stop|start, offline, online, edit FIELD VALUE, save, "
    "reload, log, quit";

// The rest of the line after the words read so far, without its leading blanks.
std::string rest(std::istringstream& words) {
    std::string text;
    std::getline(words >> std::ws, text);
    return text;
}

std::optional<double> number(const std::string& text, double lowest, double highest) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value >= lowest && value <= highest) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// What a command leaves to do: end the session, print the line of what is shown, or nothing more.
enum class Then { quit, showShort, nothing };

class Session {
public:
    Session(EntryRunner& runner, CommandLines& input, std::ostream& output, SessionInterrupts& interrupts)
        : runner_(runner), input_(input), output_(output), interrupts_(interrupts) {}

    void run() {
        runner_.takeUploads();
        output_ << kHelp << std::endl;
        while (readAndRun()) {
        }
        output_ << endLine() << std::endl;
    }

private:
    // Reads a line and runs it; false once the session ends.
    bool readAndRun() {
        output_ << "> " << std::flush;
        interrupts_.prompted();
        const auto next = input_.next();
        if (interrupts_.terminated()) throw RunFailure::interrupted("interactive");
        switch (next.kind) {
            case CommandLines::Kind::end:
                output_ << "\n";
                return false;
            case CommandLines::Kind::interrupted:
                output_ << "\n";
                return interrupts_.answer() == SessionInterrupts::Answer::cancel;
            case CommandLines::Kind::line:
                break;
        }
        interrupts_.typed();
        if (next.text.find_first_not_of(" \t") == std::string::npos) return true;
        return guarded([&] { return command(next.text); });
    }

    static Then showShort() { return Then::showShort; }

    // Runs `work` and then prints what is shown; a failure prints its step and error, then that line (unless
    // the work was that line alone: `shortLineOnly`). A Ctrl-C during either is answered: the
    // work is cancelled, or the session ends (false). A SIGTERM's interruption is thrown on.
    bool guarded(const std::function<Then()>& work, bool shortLineOnly = false) {
        try {
            const Then then = work();
            if (then == Then::quit) return false;
            if (then == Then::showShort) {
                tellUploads();
                output_ << runner_.shortDump() << std::endl;
            }
            return true;
        } catch (const RunFailure& failure) {
            if (!failure.isInterruption()) {
                output_ << "failed: " << failure.step() << ": " << failure.what() << "\n";
                return shortLineOnly || guarded(showShort, true);
            }
            if (interrupts_.terminated()) throw;
            output_ << "\n";
            if (interrupts_.answer() == SessionInterrupts::Answer::end) return false;
            output_ << failure.step() << ": cancelled (Ctrl-C)\n";
            return guarded(showShort);
        }
    }

    // Runs one command line. Throws RunFailure when it fails.
    Then command(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit") return Then::quit;
        if (command == "dump") {
            output_ << runner_.dump() << "\n";
        } else if (command == "tabs") {
            const auto titles = runner_.tabs();
            for (std::size_t index = 0; index < titles.size(); ++index) output_ << index << " " << titles[index] << "\n";
        } else if (command == "tab") {
            const auto index = number(rest(words), 0, 1000);
            if (!index) throw RunFailure("tab", "tab N takes a tab's number (tabs lists them)");
            runner_.selectTab(static_cast<std::size_t>(*index));
        } else if (command == "tap") {
            const auto target = rest(words);
            if (target.empty()) {
                throw RunFailure("tap", "tap takes what to tap: an identifier, a label or a \"text\" shown (dump lists them)");
            }
            runner_.tap(target);
        } else if (command == "type") {
            type(rest(words));
        } else if (command == "back") {
            runner_.back();
        } else if (command == "refresh") {
            runner_.refresh();
        } else if (command == "wait") {
            const auto seconds = number(rest(words), 0, kLongestWait);
            if (!seconds) throw RunFailure("wait", "wait S takes seconds (at most 600)");
            output_ << "waiting " << *seconds << " s (Ctrl-C cancels)" << std::endl;
            runner_.wait(*seconds);
        } else if (command == "shot") {
            runner_.shot("shot-" + std::to_string(++shots_));
        } else if (command == "sync") {
            runner_.sync();
        } else if (command == "server") {
            server(rest(words));
        } else if (command == "offline") {
            runner_.goOffline();
            output_ << "offline: the server stopped and the connectivity monitor sees it\n";
        } else if (command == "online") {
            runner_.goOnline();
            output_ << "online: the server runs and the connectivity monitor sees it\n";
            // The queue uploads what waited offline now: its drafts are waited for and told of.
            runner_.awaitUploads();
        } else if (command == "edit") {
            std::string field;
            words >> field;
            const auto value = rest(words);
            if (field.empty()) throw RunFailure("edit", "edit FIELD VALUE takes a field's name and its new value");
            const auto holds = runner_.edit(field, value);
            output_ << "edit: " << field << (holds.empty() ? std::string(" emptied") : " is \"" + holds + "\"")
                    << " (not saved yet)\n";
        } else if (command == "save") {
            // Saved before anything is written, so that a refusal prints only its own line.
            const auto answer = runner_.save();
            output_ << "save: " << answer << "\n";
        } else if (command == "reload") {
            runner_.reload();
        } else if (command == "log") {
            for (const auto& entry : runner_.logTail(kLogLines)) output_ << entry << "\n";
        } else {
            output_ << "unknown command \"" << command << "\"; " << kHelp << "\n";
            return Then::nothing;
        }
        return Then::showShort;
    }

    // "type TARGET TEXT": the target is one word, or a text in double quotes that may hold spaces.
    void type(const std::string& line) {
        if (line.empty()) {
            throw RunFailure("type", "type takes a field (an identifier, a label or a \"text\" shown) and the text "
                                     "to put in it");
        }
        const bool quoted = line.starts_with('"');
        const auto end = quoted ? line.find('"', 1) : line.find(' ');
        const auto target = end == std::string::npos ? line : line.substr(0, quoted ? end + 1 : end);
        std::istringstream typed(line.substr(target.size()));
        runner_.type(target, rest(typed));
    }

    void server(const std::string& what) {
        if (what == "stop") {
            runner_.stopServer();
            output_ << "server: stopped\n";
        } else if (what == "start") {
            runner_.startServer();
            output_ << "server: running\n";
        } else {
            throw RunFailure("server", "server takes stop or start");
        }
    }

    // A line for each draft the server took since the last command: what went up, and when.
    void tellUploads() {
        for (const auto& upload : runner_.takeUploads()) {
            output_ << "uploaded: the draft of " << upload << " reached the server\n";
        }
    }

    // "session ended", with the drafts that still wait on this device.
    std::string endLine() {
        std::string line = "session ended";
        try {
            if (const auto drafts = runner_.pendingDrafts(); drafts && *drafts > 0) {
                line += "; " + std::to_string(*drafts) + (*drafts == 1 ? " draft waits" : " drafts wait") +
                        " on this device: " + (*drafts == 1 ? "it uploads" : "they upload") +
                        " at the next start when the server can be reached";
            }
        } catch (const RunFailure&) {
            // The drafts are not known (the runtime is reset, or a Ctrl-C cut the question short).
        }
        return line;
    }

    EntryRunner& runner_;
    CommandLines& input_;
    std::ostream& output_;
    SessionInterrupts& interrupts_;
    int shots_ = 0;
};

}  // namespace

void runEntryInteractive(EntryRunner& runner, CommandLines& input, std::ostream& output,
                         SessionInterrupts& interrupts) {
    Session(runner, input, output, interrupts).run();
}

void runEntryInteractive(EntryRunner& runner, std::istream& input, std::ostream& output) {
    StreamLines lines(input);
    SessionInterrupts interrupts;
    runEntryInteractive(runner, lines, output, interrupts);
}

}  // namespace testsupport
