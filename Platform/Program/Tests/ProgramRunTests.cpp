// A program's run: it starts with the process's settings, and its end runs the exit sequence before main
// returns, once, with the statics and the main thread's thread-local objects whole.
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/ExitWitnesses.h"
#include "Platform/Program/ProgramRun.h"
#include "Platform/Script/EngineSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::program {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

using dispatch::testing::StaticsWitness;
using dispatch::testing::threadCache;

// Stands for a program's main.
int programMain() {
    const ProgramRun run;
    std::fputs(script::scriptEngineCompilesJustInTime() ? "compiler on\n" : "compiler off\n", stderr);
    static std::vector<dispatch::ExitDrainRegistration> kept;
    kept.push_back(dispatch::drainAtProcessExit([rounds = 0]() mutable {
        std::fprintf(stderr, "round %d: %s\n", ++rounds, threadCache.state());
    }));
    static StaticsWitness witness;
    std::fprintf(stderr, "main returns: %s\n", threadCache.state());
    return 0;
}

TEST(ProgramRunTest, TheEndOfTheRunRunsTheExitSequenceOnceBeforeMainReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int code = programMain();
            std::fputs("main returned\n", stderr);
            std::exit(code);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("compiler off\nmain returns: cache whole\nround 1: cache whole\nround 2: cache whole\n"
                        "main returned\nstatics destroyed\n"),
              Not(HasSubstr("round 3"))));
}

}  // namespace
}  // namespace platform::program
