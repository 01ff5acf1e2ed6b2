#include "TestSupport/HostRunner/EntrySession.h"

#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"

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
    "commands: dump, tabs, tab N, tap ID|\"text\", type ID|\"text\" TEXT, back, refresh, wait S, shot, sync, "
    "server stop|start, offline, online, edit FIELD VALUE, save, reload, log, quit";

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

// Runs one command; false for "quit". Every command but "quit" ends with a line of what is shown.
bool runCommand(EntryRunner& runner, const std::string& line, std::ostream& output, int& shots) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "quit") return false;
    if (command == "dump") {
        output << runner.dump() << "\n";
    } else if (command == "tabs") {
        const auto titles = runner.tabs();
        for (std::size_t index = 0; index < titles.size(); ++index) output << index << " " << titles[index] << "\n";
    } else if (command == "tab") {
        const auto index = number(rest(words), 0, 1000);
        if (!index) throw RunFailure("tab", "tab N takes a tab's number");
        runner.selectTab(static_cast<std::size_t>(*index));
    } else if (command == "tap") {
        runner.tap(rest(words));
    } else if (command == "type") {
        // The target is one word, or a text in double quotes that may hold spaces.
        std::string line = rest(words), target;
        const auto end = line.starts_with('"') ? line.find('"', 1) : line.find(' ');
        target = end == std::string::npos ? line : line.substr(0, line.starts_with('"') ? end + 1 : end);
        std::istringstream typed(line.substr(target.size()));
        runner.type(target, rest(typed));
    } else if (command == "back") {
        runner.back();
    } else if (command == "refresh") {
        runner.refresh();
    } else if (command == "wait") {
        const auto seconds = number(rest(words), 0, kLongestWait);
        if (!seconds) throw RunFailure("wait", "wait S takes seconds");
        runner.wait(*seconds);
    } else if (command == "shot") {
        runner.shot("shot-" + std::to_string(++shots));
    } else if (command == "sync") {
        runner.sync();
    } else if (command == "server") {
        const auto what = rest(words);
        if (what == "stop") {
            runner.stopServer();
            output << "server: stopped\n";
        } else if (what == "start") {
            runner.startServer();
            output << "server: running\n";
        } else {
            output << kHelp << "\n";
        }
    } else if (command == "offline") {
        runner.goOffline();
        output << "offline: the server stopped and the connectivity monitor sees it\n";
    } else if (command == "online") {
        runner.goOnline();
        output << "online: the server runs and the connectivity monitor sees it\n";
    } else if (command == "edit") {
        std::string field;
        words >> field;
        const auto value = rest(words);
        if (field.empty()) throw RunFailure("edit", "edit FIELD VALUE takes a field's name and its new value");
        runner.edit(field, value);
        output << "edit: " << field << " is \"" << value << "\" (not saved yet)\n";
    } else if (command == "save") {
        output << "save: " << runner.save() << "\n";
    } else if (command == "reload") {
        runner.reload();
    } else if (command == "log") {
        for (const auto& entry : runner.logTail(kLogLines)) output << entry << "\n";
    } else {
        output << kHelp << "\n";
        return true;
    }
    output << runner.shortDump() << std::endl;
    return true;
}

}  // namespace

void runEntryInteractive(EntryRunner& runner, std::istream& input, std::ostream& output) {
    int shots = 0;
    output << kHelp << std::endl;
    for (std::string line; output << "> " << std::flush, std::getline(input, line);) {
        if (line.empty()) continue;
        try {
            if (!runCommand(runner, line, output, shots)) return;
        } catch (const RunFailure& failure) {
            if (failure.isInterruption()) throw;
            output << "failed: " << failure.step() << ": " << failure.what() << "\n" << runner.shortDump() << std::endl;
        }
    }
}

}  // namespace testsupport
