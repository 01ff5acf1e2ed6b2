// tarvelle-run: runs the host program's own entry over the local platform server in its demo mode and
// plays the user (see EntryRunner.h). Usage: tarvelle-run --run-folder DIR [--fresh] [--records N]
// [--interactive] [--verbose] [--arena-max N] (--verbose prints each screen's dump under its step's line;
// the benchmark compares arena limits, 0 leaves the allocator's default). Exits 0 after the summary line
// (or the interactive session's end), 1 with the failing step, its error, the error screen's dump and the
// log's tail. SIGINT (Ctrl-C) and SIGTERM end the tour's waiting step; in a session, Ctrl-C cancels the
// command that runs (EntrySession.h) and SIGTERM ends it as a failure. One run at a time in a run folder: a
// second exits 1 at once, naming the run that holds it (RunFolderLock.h).
#include "Platform/Foundation/AllocatorSettings.h"
#include "Platform/Script/EngineSettings.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/EntrySession.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunFolderLock.h"
#include "TestSupport/HostRunner/SessionInput.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The allocator's arena limit, set before any thread starts: the priming benchmark found most of the
// resident-set growth in per-thread arenas.
constexpr int kArenaLimit = platform::foundation::kAllocatorArenaLimit;
constexpr std::size_t kLogTailLines = 20;
constexpr long kMaxRecordsPerType = 1000000;
constexpr long kMaxArenaLimit = 64;

struct Arguments {
    testsupport::EntryRunner::Options options;
    bool interactive = false;
    int arenaLimit = kArenaLimit;
};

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
        if (argument == "--fresh") {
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

// The failure: the step, the screen the window shows (the error screen when the start-up failed) and the
// log's tail.
int fail(const testsupport::EntryRunner& runner, const std::string& step, const std::string& error) {
    std::cout << "run failed at step \"" << step << "\": " << error << "\nscreen:\n" << runner.errorScreen()
              << "\nlog tail:\n";
    for (const auto& line : runner.logTail(kLogTailLines)) std::cout << "  " << line << "\n";
    std::cout << std::flush;
    return 1;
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
            testsupport::DescriptorLines commands(STDIN_FILENO);
            testsupport::runEntryInteractive(runner, commands, std::cout, interrupts);
            return 0;
        }
        runner.tour();
        runner.finish();
        return 0;
    } catch (const testsupport::RunFailure& failure) {
        return fail(runner, failure.step(), failure.what());
    } catch (const std::exception& error) {
        return fail(runner, "run", error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto arguments = parse(argc, argv);
    if (!arguments) {
        std::cerr << "usage: tarvelle-run --run-folder DIR [--fresh] [--records N] [--interactive] [--verbose] "
                     "[--arena-max N]\n";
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
    platform::foundation::applyAllocatorSettings(arguments->arenaLimit);
    platform::script::applyScriptEngineSettings();
    arguments->options.progressInPlace = ::isatty(STDOUT_FILENO) != 0;
    testsupport::SessionSignals::install();
    return run(std::move(*arguments));
}
