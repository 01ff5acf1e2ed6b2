#include "TestSupport/HostRunner/EntrySession.h"

#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SessionInput.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

constexpr std::size_t kLogLines = 20;
constexpr double kLongestWait = 600;
// How long the main loop turns between two looks for a typed line.
constexpr std::chrono::milliseconds kPromptSlice{50};

// The rest of the line after the words read so far, without its leading blanks.
std::string rest(std::istringstream& words) {
    std::string text;
    std::getline(words >> std::ws, text);
    return text;
}

// `text` as a number from `lowest` to `highest`; blanks after it (which a person does not see) are taken.
std::optional<double> number(const std::string& text, double lowest, double highest) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (text.find_first_not_of(" \t", used) == std::string::npos && value >= lowest && value <= highest) {
            return value;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// What a command leaves to do: end the session, print the line of what is shown, or nothing more.
enum class Then { quit, showShort, nothing };

class Session;

// A command of the session: its name, what it takes and what it does, as `help` prints them, and the
// member that runs it with the words of the line after the name. The one list of the session's commands:
// `help`, the list at the start, the answer to an unknown command and tarvelle-run's usage print it.
struct Command {
    const char* name;
    const char* takes;
    const char* does;
    Then (Session::*run)(std::istringstream& words);
};

extern const Command kCommands[];
extern const std::size_t kCommandCount;

// "dump, tabs, tab N, ...": each command with what it takes.
std::string commandList() {
    std::string list;
    for (std::size_t index = 0; index < kCommandCount; ++index) {
        const auto& command = kCommands[index];
        list += std::string(index ? ", " : "") + command.name + (*command.takes ? " " : "") + command.takes;
    }
    return list;
}

class Session {
public:
    Session(EntryRunner& runner, CommandLines& input, std::ostream& output, SessionInterrupts& interrupts)
        : runner_(runner), input_(input), output_(output), interrupts_(interrupts) {}

    void run() {
        runner_.takeUploads();
        output_ << "commands: " << commandList() << " (help says what each does)" << std::endl;
        while (readAndRun()) {
        }
        output_ << endLine() << std::endl;
    }

    Then dump(std::istringstream&) {
        output_ << runner_.dump() << "\n";
        return Then::showShort;
    }

    Then tabs(std::istringstream&) {
        const auto titles = runner_.tabs();
        for (std::size_t index = 0; index < titles.size(); ++index) output_ << index << " " << titles[index] << "\n";
        return Then::showShort;
    }

    Then tab(std::istringstream& words) {
        const auto index = number(rest(words), 0, 1000);
        if (!index) throw RunFailure("tab", "tab N takes a tab's number (tabs lists them)");
        runner_.selectTab(static_cast<std::size_t>(*index));
        return Then::showShort;
    }

    Then tap(std::istringstream& words) {
        const auto target = rest(words);
        if (target.empty()) {
            throw RunFailure("tap", "tap takes what to tap: an identifier, a label or a \"text\" shown (dump lists them)");
        }
        runner_.tap(target);
        return Then::showShort;
    }

    Then type(std::istringstream& words) {
        typeLine(rest(words));
        return Then::showShort;
    }

    Then back(std::istringstream&) {
        runner_.back();
        return Then::showShort;
    }

    Then refresh(std::istringstream&) {
        runner_.refresh();
        return Then::showShort;
    }

    Then wait(std::istringstream& words) {
        const auto seconds = number(rest(words), 0, kLongestWait);
        if (!seconds) throw RunFailure("wait", "wait S takes seconds (at most 600)");
        output_ << "waiting " << *seconds << " s (Ctrl-C cancels)" << std::endl;
        runner_.wait(*seconds);
        return Then::showShort;
    }

    Then shot(std::istringstream&) {
        runner_.shot("shot-" + std::to_string(++shots_));
        return Then::showShort;
    }

    Then sync(std::istringstream&) {
        runner_.sync();
        return Then::showShort;
    }

    Then server(std::istringstream& words) {
        switchServer(rest(words));
        return Then::showShort;
    }

    Then offline(std::istringstream&) {
        runner_.goOffline();
        output_ << "offline: the server stopped and the connectivity monitor sees it\n";
        return Then::showShort;
    }

    Then online(std::istringstream&) {
        runner_.goOnline();
        output_ << "online: the server runs and the connectivity monitor sees it\n";
        // The queue uploads what waited offline now: its drafts are waited for and told of.
        runner_.awaitUploads();
        return Then::showShort;
    }

    Then edit(std::istringstream& words) {
        std::string field;
        words >> field;
        const auto value = rest(words);
        if (field.empty()) throw RunFailure("edit", "edit FIELD VALUE takes a field's name and its new value");
        const auto holds = runner_.edit(field, value);
        output_ << "edit: " << field << (holds.empty() ? std::string(" emptied") : " is \"" + holds + "\"")
                << " (not saved yet)\n";
        return Then::showShort;
    }

    Then save(std::istringstream&) {
        // Saved before anything is written, so that a refusal prints only its own line.
        const auto answer = runner_.save();
        output_ << "save: " << answer << "\n";
        return Then::showShort;
    }

    Then reload(std::istringstream&) {
        runner_.reload();
        return Then::showShort;
    }

    Then log(std::istringstream&) {
        for (const auto& entry : runner_.logTail(kLogLines)) output_ << entry << "\n";
        return Then::showShort;
    }

    Then help(std::istringstream&) {
        output_ << sessionCommandsHelp();
        return Then::nothing;
    }

    Then quit(std::istringstream&) { return Then::quit; }

private:
    // Reads a line and runs it; false once the session ends. The app goes on while the prompt waits, as a
    // phone app does while its user reads, and the uploads that happen meanwhile are told then.
    bool readAndRun() {
        interrupts_.prompted();
        const auto next = input_.next([this] {
            runner_.turnMainLoop(kPromptSlice);
            return uploadLines();
        });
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
                output_ << uploadLines() << runner_.shortDump() << std::endl;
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
            output_ << failure.step() << ": " << failure.ended() << "\n";
            return guarded(showShort);
        }
    }

    // Runs one command line, by its first word. Throws RunFailure when it fails.
    Then command(const std::string& line) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        for (std::size_t index = 0; index < kCommandCount; ++index) {
            if (name == kCommands[index].name) return (this->*kCommands[index].run)(words);
        }
        output_ << "unknown command \"" << name << "\"; commands: " << commandList() << " (help says what each does)\n";
        return Then::nothing;
    }

    // "type TARGET TEXT": the target is one word, or a text in double quotes that may hold spaces.
    void typeLine(const std::string& line) {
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

    void switchServer(const std::string& what) {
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

    // A line for each draft the server took since the last were told: what went up, and when.
    std::string uploadLines() {
        std::string lines;
        for (const auto& upload : runner_.takeUploads()) {
            lines += "uploaded: the draft of " + upload + " reached the server\n";
        }
        return lines;
    }

    // "session ended", with the drafts that still wait on this device.
    std::string endLine() {
        const auto drafts = runner_.draftsLeft();
        return "session ended" + (drafts && !drafts->starts_with("no ") ? "; " + *drafts : std::string());
    }

    EntryRunner& runner_;
    CommandLines& input_;
    std::ostream& output_;
    SessionInterrupts& interrupts_;
    int shots_ = 0;
};

const Command kCommands[] = {
    {"dump", "", "prints the window's dump: its screens' trees, texts and identifiers", &Session::dump},
    {"tabs", "", "lists the tabs by number", &Session::tabs},
    {"tab", "N", "selects tab N (0 is the first)", &Session::tab},
    {"tap", "ID|\"text\"", "taps what an identifier, a label or a text shown names", &Session::tap},
    {"type", "ID|\"text\" TEXT", "puts TEXT in the field named, in place of what it holds (no TEXT empties it)",
     &Session::type},
    {"back", "", "closes the topmost sheet or alert, else goes back a screen", &Session::back},
    {"refresh", "", "runs the refresh of the screen shown", &Session::refresh},
    {"wait", "S", "lets the app run for S seconds (at most 600)", &Session::wait},
    {"shot", "", "writes a picture of what is shown to session/ (a web page drawn in its place)", &Session::shot},
    {"sync", "", "syncs the offline records to the end, with its progress", &Session::sync},
    {"server", "stop|start", "stops or starts the platform server", &Session::server},
    {"offline", "", "stops the server and waits until the connectivity monitor sees it", &Session::offline},
    {"online", "", "starts the server, waits until the monitor sees it and for the drafts queued offline to upload",
     &Session::online},
    {"edit", "FIELD VALUE",
     "types VALUE into the field FIELD (Name, Phone or Rating) of the record page shown, a picklist's option by "
     "label or value in any case (no VALUE empties the field), and says what the field holds then",
     &Session::edit},
    {"save", "", "taps Save on the record page shown and says how the edit was kept", &Session::save},
    {"reload", "", "rebuilds the application, as a change of user does, and waits for its tabs", &Session::reload},
    {"log", "", "prints the last lines of the host's log", &Session::log},
    {"help", "", "lists the commands and what each does", &Session::help},
    {"quit", "", "ends the session (Ctrl-D too)", &Session::quit},
};
const std::size_t kCommandCount = std::size(kCommands);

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
