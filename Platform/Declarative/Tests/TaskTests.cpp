/*
 * Checks when a task attached to an element starts and when its token turns cancelled, as the
 * element or its host comes and goes. The first test walks one host through an ordered table of
 * steps that share the log, the token and the `shown` state, so each step begins where the one
 * before it ended. The second counts the starts of a task that takes no token.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace platform::declarative::testing {
namespace {

using TaskTest = DeclarativeTest;

TEST_F(TaskTest, ATaskStartsAfterItsElementAppearsAndIsCancelledWhenItLeaves) {
    Log log = makeLog();
    std::optional<TaskCancellation> token;
    std::optional<StateRef<bool>> shown;
    auto host = std::make_unique<Host>(parent([&](BuildContext& ctx) {
        // Handing the state reference out of the body lets the steps flip `shown` from outside; it
        // is empty until the body has run once.
        shown = ctx.state<bool>("shown", true);
        return shown->get() ? text("row")
                                  .onAppear(logs(log, "appear"))
                                  .task(
                                      [&, log](const TaskCancellation& cancellation) {
                                          log->push_back("start");
                                          // This copy outlives the call, so later steps can ask
                                          // whether this start was cancelled.
                                          token = cancellation;
                                      },
                                      TaskPriority::userInitiated)
                            : empty();
    }));
    Driver driver(*host, clock);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> log;
        std::optional<bool> cancelled;  // none: no task has started
    };
    const Step steps[] = {
        {"a render only posts the start", [&] { host->render(); }, {"appear"}, std::nullopt},
        {"the drain starts it", [&] { dispatch::MainQueue::drain(); }, {"start"}, false},
        {"leaving the tree cancels it", [&] { shown->set(false), driver.settle(); }, {}, true},
        {"coming back starts a new one", [&] { shown->set(true), driver.settle(); }, {"appear", "start"}, false},
        {"a start still posted when its element leaves never runs",
         [&] {
             // With the earlier token dropped, an empty token at the end proves that no new start
             // ran. The bare render() calls apply each change without draining the queue, so the
             // element appears and leaves while its start is still waiting.
             token.reset();
             shown->set(false);
             driver.settle();
             shown->set(true);
             host->render();
             shown->set(false);
             host->render();
             driver.settle();
         },
         {"appear"},
         std::nullopt},
        {"hiding the host cancels",
         [&] {
             shown->set(true);
             driver.settle();
             // Drops the entries logged by coming back, so the expected empty log covers only the
             // hiding.
             log->clear();
             host->setVisible(false);
         },
         {},
         true},
        {"showing it again starts again", [&] { host->setVisible(true), driver.settle(); }, {"appear", "start"}, false},
        {"the host going away cancels", [&] { host.reset(); }, {}, true},
    };
    for (const Step& step : steps) {
        // Only the log is emptied between steps; the token carries over, which is how a step sees
        // an earlier start cancelled.
        log->clear();
        step.act();
        EXPECT_EQ(*log, step.log) << step.what;
        EXPECT_EQ(token ? std::optional<bool>(token->isCancelled()) : std::nullopt, step.cancelled) << step.what;
    }
}

TEST_F(TaskTest, AStartWithoutCancellationRunsOncePerAppearance) {
    int starts = 0;
    Host host(text("row").task([&starts] { ++starts; }));
    Driver driver(host, clock);
    driver.settle();
    driver.settle();
    EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace platform::declarative::testing
