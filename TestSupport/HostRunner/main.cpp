// tarvelle-run: runs the start-up road over the local platform server in its demo mode (see
// HostRunner.h). Usage: tarvelle-run --run-folder DIR [--fresh] [--records N] [--interactive].
// Exits 0 after the summary line (or "quit"), 1 with the failing step, its error and the log's tail.
#include "TestSupport/HostRunner/HostRunner.h"
#include "TestSupport/HostRunner/InteractiveSession.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <malloc.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The allocator's arena limit, set before any thread starts: the priming benchmark found most of the
// resident-set growth in per-thread arenas.
constexpr int kArenaLimit = 2;
constexpr std::size_t kLogTailLines = 20;
constexpr long kMaxRecordsPerType = 1000000;

volatile std::sig_atomic_t signalled = 0;

extern "C" void onSignal(int) { signalled = 1; }

// SIGINT and SIGTERM end the step that waits (and so the run, through its clean-up); no SA_RESTART, so
// a blocking read of commands returns too.
void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

struct Arguments {
    testsupport::HostRunner::Options options;
    bool interactive = false;
};

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--fresh") {
            arguments.options.fresh = true;
        } else if (argument == "--interactive") {
            arguments.interactive = true;
        } else if (argument == "--run-folder" && hasValue) {
            arguments.options.runFolder = argv[++index];
        } else if (argument == "--records" && hasValue) {
            try {
                arguments.options.recordsPerType = std::stol(argv[++index]);
            } catch (const std::exception&) {
                return std::nullopt;
            }
            if (arguments.options.recordsPerType < 1 || arguments.options.recordsPerType > kMaxRecordsPerType) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (arguments.options.runFolder.empty()) return std::nullopt;
    return arguments;
}

int fail(const testsupport::HostRunner& runner, const std::string& step, const std::string& error) {
    std::cout << "run failed at step \"" << step << "\": " << error << "\nlog tail:\n";
    for (const auto& line : runner.logTail(kLogTailLines)) std::cout << "  " << line << "\n";
    std::cout << std::flush;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_ARENA_MAX, kArenaLimit);
    auto arguments = parse(argc, argv);
    if (!arguments) {
        std::cerr << "usage: tarvelle-run --run-folder DIR [--fresh] [--records N] [--interactive]\n";
        return 2;
    }
    installSignalHandlers();
    arguments->options.interrupted = [] { return signalled != 0; };
    testsupport::HostRunner runner(arguments->options, std::cout);
    try {
        runner.startUp();
        if (arguments->interactive) {
            testsupport::runInteractive(runner, std::cin, std::cout);
            if (signalled) return fail(runner, "interactive", "interrupted by a signal");
            return 0;
        }
        runner.finish();
        return 0;
    } catch (const testsupport::RunFailure& failure) {
        return fail(runner, failure.step(), failure.what());
    } catch (const std::exception& error) {
        return fail(runner, "run", error.what());
    }
}
