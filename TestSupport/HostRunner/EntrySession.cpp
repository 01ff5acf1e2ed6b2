#include "TestSupport/HostRunner/EntrySession.h"

#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SessionCommandHandlers.h"
#include "TestSupport/HostRunner/SessionWords.h"
#include "TestSupport/HostRunner/SessionInput.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

using namespace sessioncommands;

constexpr std::size_t kLogLines = 20;
constexpr double kLongestWait = 600;
// How long the main loop turns between two looks for a typed line.
constexpr std::chrono::milliseconds kPromptSlice{50};

// The session's own commands: wait, log, help and quit.
Then wait(Context& session, std::istringstream& words) {
    const auto seconds = number(rest(words), 0, kLongestWait);
    if (!seconds) throw RunFailure("wait", "wait S takes seconds (at most 600)");
    session.output << "waiting " << *seconds << " s (Ctrl-C cancels)" << std::endl;
    session.runner.wait(*seconds);
    return Then::showShort;
}

Then log(Context& session, std::istringstream&) {
    for (const auto& entry : session.runner.logTail(kLogLines)) session.output << entry << "\n";
    return Then::showShort;
}

Then help(Context& session, std::istringstream&) {
    session.output << sessionCommandsHelp();
    return Then::nothing;
}

Then quit(Context&, std::istringstream&) { return Then::quit; }

// A command of the session: its name, what it takes and what it does, as `help` prints them, and the
// handler that runs it with the words of the line after the name.
struct Command {
    const char* name;
    const char* takes;
    const char* does;
    Handler run;
};

// The one list of the session's commands: `help`, the list at the start, the answer to an unknown command
// and tarvelle-run's usage print it.
const Command kCommands[] = {
    {"dump", "", "prints the window's dump: its screens' trees, texts and identifiers", dump},
    {"tabs", "", "lists the tabs by number", tabs},
    {"tab", "N", "selects tab N (0 is the first)", tab},
    {"tap", "ID|\"text\"", "taps what an identifier, a label or a text shown names", tap},
    {"type", "ID|\"text\" TEXT", "puts TEXT in the field named, in place of what it holds (no TEXT empties it)", type},
    {"back", "", "closes the topmost sheet or alert, else goes back a screen", back},
    {"refresh", "", "runs the refresh of the screen shown", refresh},
    {"wait", "S", "lets the app run for S seconds (at most 600)", wait},
    {"shot", "", "writes a picture of what is shown to session/ (a web page drawn in its place)", shot},
    {"sync", "", "syncs the offline records to the end, with its progress", sync},
    {"server", "stop|start", "stops or starts the platform server", server},
    {"offline", "", "stops the server and waits until the connectivity monitor sees it", offline},
    {"online", "", "starts the server, waits until the monitor sees it and for the drafts queued offline to upload",
     online},
    {"edit", "FIELD VALUE",
     "types VALUE into the field FIELD (Name, Phone or Rating) of the record page shown, a picklist's option by "
     "label or value in any case (no VALUE empties the field), and says what the field holds then",
     edit},
    {"save", "", "taps Save on the record page shown and says how the edit was kept", save},
    {"reload", "", "rebuilds the application, as a change of user does, and waits for its tabs", reload},
    {"log", "", "prints the last lines of the host's log", log},
    {"help", "", "lists the commands and what each does", help},
    {"quit", "", "ends the session (Ctrl-D too)", quit},
};

// "dump, tabs, tab N, ...": each command with what it takes.
std::string commandList() {
    std::string list;
    for (const auto& command : kCommands) {
        list += std::string(list.empty() ? "" : ", ") + command.name + (*command.takes ? " " : "") + command.takes;
    }
    return list;
}

// The session's loop: reads a line, runs its command and prints what is shown, until the session ends.
class Session {
public:
    Session(EntryRunner& runner, CommandLines& input, std::ostream& output, SessionInterrupts& interrupts)
        : context_{runner, output}, input_(input), interrupts_(interrupts) {}

    void run() {
        runner().takeUploads();
        output() << "commands: " << commandList() << " (help says what each does)" << std::endl;
        while (readAndRun()) {
        }
        output() << endLine() << std::endl;
    }

private:
    EntryRunner& runner() { return context_.runner; }
    std::ostream& output() { return context_.output; }

    // Reads a line and runs it; false once the session ends. The app goes on while the prompt waits, as a
    // phone app does while its user reads, and the uploads that happen meanwhile are told then.
    bool readAndRun() {
        interrupts_.prompted();
        const auto next = input_.next([this] {
            runner().turnMainLoop(kPromptSlice);
            return uploadLines();
        });
        if (interrupts_.terminated()) throw RunFailure::interrupted("interactive");
        switch (next.kind) {
            case CommandLines::Kind::end: output() << "\n"; return false;
            case CommandLines::Kind::interrupted:
                output() << "\n";
                // Keys typed since the prompt make this Ctrl-C a first one: it clears the line they made.
                if (next.typed) interrupts_.typed();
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
            if (then == Then::showShort) output() << uploadLines() << runner().shortDump() << std::endl;
            return true;
        } catch (const RunFailure& failure) {
            if (!failure.isInterruption()) {
                output() << "failed: " << failure.step() << ": " << failure.what() << "\n";
                return shortLineOnly || guarded(showShort, true);
            }
            if (interrupts_.terminated()) throw;
            output() << "\n";
            if (interrupts_.answer() == SessionInterrupts::Answer::end) return false;
            output() << failure.step() << ": " << failure.ended() << "\n";
            return guarded(showShort);
        }
    }

    // Runs one command line, by its first word. Throws RunFailure when it fails.
    Then command(const std::string& line) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        for (const auto& each : kCommands) {
            if (name == each.name) return each.run(context_, words);
        }
        output() << "unknown command \"" << name << "\"; commands: " << commandList()
                 << " (help says what each does)\n";
        return Then::nothing;
    }

    // A line for each draft the server took since the last were told: what went up, and when.
    std::string uploadLines() {
        std::string lines;
        for (const auto& upload : runner().takeUploads()) {
            lines += "uploaded: the draft of " + upload + " reached the server\n";
        }
        return lines;
    }

    // "session ended", with the drafts that still wait on this device (or that none does), when they are known.
    std::string endLine() {
        const auto drafts = runner().draftsLeft();
        return "session ended" + (drafts ? "; " + *drafts : std::string());
    }

    Context context_;
    CommandLines& input_;
    SessionInterrupts& interrupts_;
};

}  // namespace

std::string sessionCommandsHelp() {
    std::size_t width = 0;
    for (const auto& command : kCommands) {
        width = std::max(width, std::string(command.name).size() + 1 + std::string(command.takes).size());
    }
    std::string help;
    for (const auto& command : kCommands) {
        std::string usage = std::string(command.name) + (*command.takes ? " " : "") + command.takes;
        usage.resize(width, ' ');
        help += "  " + usage + "  " + command.does + "\n";
    }
    return help;
}

void runEntryInteractive(EntryRunner& runner, CommandLines& input, std::ostream& output,
                         SessionInterrupts& interrupts) {
    Session(runner, input, output, interrupts).run();
}

void runEntryInteractive(EntryRunner& runner, std::istream& input, std::ostream& output) {
    StreamLines lines(input, output);
    SessionInterrupts interrupts;
    runEntryInteractive(runner, lines, output, interrupts);
}

}  // namespace testsupport
