// tarvelle-run: runs the host program's own entry over the local platform server in its demo mode and
// plays the user (see EntryRunner.h); its options and the session's commands are in usage() (--help).
// Exits 0 after the summary line (or the interactive session's end), 1 with the failing step, its error, the
// error screen's dump and the log's tail (or, after the summary, when the first sync did not store every
// record, with the types short of theirs), 2 for a wrong option. SIGINT (Ctrl-C) ends the tour's waiting step
// with one line (where the run stopped, by the tour's step, and the drafts left) and exit 130; SIGTERM ends it
// as a failure. A failure and that line go to standard error, as a tool's errors do. In a
// session, Ctrl-C cancels the command that runs (EntrySession.h) and SIGTERM ends it as a failure. One run at
// a time in a run folder: a second exits 1 at once, naming the run that holds it (RunFolderLock.h).
#include "Platform/Foundation/AllocatorSettings.h"
#include "Platform/Program/ProgramRun.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/EntrySession.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunFolderLock.h"
#include "TestSupport/HostRunner/SessionInput.h"
#include "TestSupport/HostRunner/TerminalLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// The allocator's arena limit, set before any thread starts: the priming benchmark found most of the
// resident-set growth in per-thread arenas.
constexpr int kArenaLimit = platform::foundation::kAllocatorArenaLimit;
constexpr std::size_t kLogTailLines = 20;
// The status of a run a Ctrl-C ended, as a shell gives a command that SIGINT ended.
constexpr int kInterruptedStatus = 130;
constexpr long kMaxRecordsPerType = 1000000;
constexpr long kMaxArenaLimit = 64;

struct Arguments {
    testsupport::EntryRunner::Options options;
    bool interactive = false;
    bool help = false;
    int arenaLimit = kArenaLimit;
};

// The options, then the session's commands from their table.
std::string usage() {
    return "usage: tarvelle-run --run-folder DIR [--fresh] [--records N] [--interactive] [--verbose] [--arena-max N]\n"
           "  --run-folder DIR  where the run keeps its data root, server port and edits, pictures, dumps and logs\n"
           "  --fresh           empties the data root and the server's record edits first (a cold run)\n"
           "  --records N       records per object type on the server, 1 to 1000000 (default 200)\n"
           "  --interactive     stops at the first tab screen and reads commands, one a line (below)\n"
           "  --verbose         prints each screen's dump under its step's line\n"
           "  --arena-max N     the allocator's arena limit, 0 to 64 (0: the allocator's default)\n"
           "  --help            prints this text\n"
           "the commands of --interactive:\n" +
           testsupport::sessionCommandsHelp();
}

std::optional<long> number(const char* text, long lowest, long highest) {
    try {
        const long value = std::stol(text);
        if (value >= lowest && value <= highest) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            arguments.help = true;
            return arguments;
        } else if (argument == "--fresh") {
            arguments.options.fresh = true;
        } else if (argument == "--interactive") {
            arguments.interactive = true;
        } else if (argument == "--verbose") {
            arguments.options.verbose = true;
        } else if (argument == "--run-folder" && hasValue) {
            arguments.options.runFolder = argv[++index];
        } else if (argument == "--records" && hasValue) {
            const auto records = number(argv[++index], 1, kMaxRecordsPerType);
            if (!records) return std::nullopt;
            arguments.options.recordsPerType = *records;
        } else if (argument == "--arena-max" && hasValue) {
            const auto limit = number(argv[++index], 0, kMaxArenaLimit);
            if (!limit) return std::nullopt;
            arguments.arenaLimit = static_cast<int>(*limit);
        } else {
            return std::nullopt;
        }
    }
    if (arguments.options.runFolder.empty()) return std::nullopt;
    return arguments;
}

// A standard descriptor the caller closed would be taken by the next file the run opens (its lock, a log), and
// what is printed would go into that file: each closed one is opened on /dev/null instead.
void openClosedStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (opened < 0 || opened == descriptor) continue;
        ::dup2(opened, descriptor);
        ::close(opened);
    }
}

// Where the run's errors go: standard error, after what standard output holds so far, at the margin on a
// terminal (in place of the "^C" the terminal echoed there).
std::ostream& errors() {
    std::cout << std::flush;
    if (::isatty(STDERR_FILENO)) std::cerr << "\r\033[K";
    return std::cerr;
}

// The failure: the step, the screen the window shows (the error screen when the start-up failed) and the
// log's tail, each block only when there is something in it (no window before the launch, say).
int fail(const testsupport::EntryRunner& runner, const std::string& step, const std::string& error) {
    auto& out = errors();
    out << "run failed at step \"" << step << "\": " << error << "\n";
    if (const auto screen = runner.errorScreen()) out << "screen:\n" << *screen << "\n";
    if (const auto tail = runner.logTail(kLogTailLines); !tail.empty()) {
        out << "log tail:\n";
        for (const auto& line : tail) out << "  " << line << "\n";
    }
    out << std::flush;
    return 1;
}

// A Ctrl-C in the tour is the user's wish, no failure: one line, where the run stopped (the tour's step, as its
// lines name it) and the drafts left.
int stopped(testsupport::EntryRunner& runner, testsupport::SessionInterrupts& interrupts, const std::string& step) {
    interrupts.answer();  // the waits for the drafts' count run again; another Ctrl-C cuts it short
    const auto drafts = runner.draftsLeft();
    const auto place = runner.tourPlace();
    errors() << "stopped " << (place.empty() ? "at step \"" + step + "\"" : place) << " (Ctrl-C)"
             << (drafts ? "; " + *drafts : std::string()) << std::endl;
    return kInterruptedStatus;
}

int run(Arguments arguments) {
    // The tour's waits end at the first signal; a session's at one it has not answered yet.
    testsupport::SessionInterrupts interrupts;
    arguments.options.interrupted = [&interrupts] { return interrupts.pending(); };
    arguments.options.session = arguments.interactive;
    testsupport::EntryRunner runner(arguments.options, std::cout);
    try {
        runner.startUp();
        if (arguments.interactive) {
            // On a terminal the line being typed is edited here, so that what is told meanwhile leaves it whole.
            std::unique_ptr<testsupport::CommandLines> commands;
            if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
                commands = std::make_unique<testsupport::TerminalLines>(STDIN_FILENO, std::cout);
            } else {
                commands = std::make_unique<testsupport::DescriptorLines>(STDIN_FILENO, std::cout);
            }
            testsupport::runEntryInteractive(runner, *commands, std::cout, interrupts);
            return 0;
        }
        runner.tour();
        const auto summary = runner.finish();
        // The run's main job is the offline records: a sync that did not store them all fails it, after the tour.
        if (!summary.notStored.empty()) {
            errors() << "run failed at step 2, sync: " << summary.notStored << std::endl;
            return 1;
        }
        return 0;
    } catch (const testsupport::RunFailure& failure) {
        if (failure.isInterruption() && !interrupts.terminated()) return stopped(runner, interrupts, failure.step());
        return fail(runner, failure.step(), failure.what());
    } catch (const std::exception& error) {
        return fail(runner, "run", error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    auto arguments = parse(argc, argv);
    if (arguments && arguments->help) {
        std::cout << usage();
        return 0;
    }
    if (!arguments) {
        std::cerr << usage();
        return 2;
    }
    // Taken before anything in the run folder is touched, and held to the end of the process.
    std::optional<testsupport::RunFolderLock> lock;
    try {
        lock.emplace(arguments->options.runFolder);
    } catch (const std::exception& error) {
        std::cerr << "tarvelle-run: " << error.what() << "\n";
        return 1;
    }
    const platform::program::ProgramRun programRun(arguments->arenaLimit);
    arguments->options.progressInPlace = ::isatty(STDOUT_FILENO) != 0;
    testsupport::SessionSignals::install();
    return run(std::move(*arguments));
}
