#include "Platform/Script/EngineSettings.h"
#include "Platform/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::script {
namespace {

// The engine reads its settings once, when it starts: each case runs in a process of its own (the
// threadsafe death test style runs the test again in a new process), where no context exists yet.
// The child exits 0 when the engine's compiler setting is the expected one and a script hot enough to
// be compiled in a process with the compiler still gives the right sum.
TEST(EngineSettingsTest, TheSettingsTurnTheCompilerOffAndScriptsStillRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        bool apply;
        bool compilesJustInTime;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        EXPECT_EXIT(
            {
                if (c.apply) applyScriptEngineSettings();
                auto context = ScriptContext::create("test.engine-settings");
                const double sum = context->queue()->sync([&] {
                    return context
                        ->evaluate("function step(s, i) { return s + i % 7; }\n"
                                   "let s = 0; for (let i = 0; i < 300000; ++i) s = step(s, i); s")
                        .toNumber();
                });
                double expected = 0;
                for (int i = 0; i < 300000; ++i) expected += i % 7;
                std::exit(sum == expected && scriptEngineCompilesJustInTime() == c.compilesJustInTime ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "settings applied: " << c.apply;
    }
}

}  // namespace
}  // namespace platform::script
