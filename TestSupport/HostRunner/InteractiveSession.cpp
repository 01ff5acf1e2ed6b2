/*
 * Turns typed lines into calls on the runner, one command at a time, with a prompt before each
 * read. A line is split into words, the first picks the runner call, and the runner's short dump
 * follows a call that returns. State between commands lives in the runner, apart from the picture
 * counter, which the loop owns and lends to each command.
 */
#include "TestSupport/HostRunner/InteractiveSession.h"

#include "TestSupport/HostRunner/HostRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

constexpr std::size_t kLogLines = 20;
constexpr const char* kHelp =
    "commands: dump, shot, route TYPE ID, sync, server stop|start, reload, log, quit";

// Runs one command; false for "quit".
bool runCommand(HostRunner& runner, const std::string& line, std::ostream& output, int& shots) {
    // Missing words stay empty and words after the third are ignored, so "route" with only a type
    // fails its guard and ends in the help text.
    std::istringstream words(line);
    std::string command, argument, second;
    words >> command >> argument >> second;
    if (command == "quit") return false;
    if (command == "dump") {
        output << runner.dump() << "\n";
    } else if (command == "shot") {
        // The number goes up before the picture is taken, so a failed shot still uses up its
        // number.
        runner.shot("shot-" + std::to_string(++shots));
    } else if (command == "route" && !argument.empty() && !second.empty()) {
        output << "record: " << runner.route(argument, second) << "\n";
    } else if (command == "sync") {
        runner.sync();
    } else if (command == "server" && argument == "stop") {
        runner.stopServer();
        output << "server: stopped\n";
    } else if (command == "server" && argument == "start") {
        runner.startServer();
        output << "server: running\n";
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

void runInteractive(HostRunner& runner, std::istream& input, std::ostream& output) {
    int shots = 0;
    output << kHelp << std::endl;
    // The prompt sits in the condition so that it is also printed after an empty line or a failed
    // command, and flushed before the read blocks.
    for (std::string line; output << "> " << std::flush, std::getline(input, line);) {
        if (line.empty()) continue;
        try {
            if (!runCommand(runner, line, output, shots)) return;
        } catch (const RunFailure& failure) {
            if (failure.isInterruption()) throw;
            output << "failed: " << failure.step() << ": " << failure.what() << std::endl;
        }
    }
}

}  // namespace testsupport
