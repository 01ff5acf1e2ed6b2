/*
 * Replays boot and route reports on an instrumentation object and compares the activities an
 * in-memory session has recorded with expected lines of text. A case is a function that makes the
 * reports; the session is then flattened to one string per activity, in the order the session
 * lists them. Each case gets its own session and instrumentation, so no activity left running
 * reaches the next one.
 */
#include "Corvessa/MHC/O11yInstrumentation.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvessa {
namespace {

using outside::observability::InMemoryInstrumentedSession;
using outside::observability::InstrumentationContext;
using platform::foundation::GenericError;
using platform::foundation::makeError;

// Each activity as "<owner> <name> <parent or root>: <steps>", steps as "error <description>" and "stop".
std::vector<std::string> describe(const InMemoryInstrumentedSession& session) {
    std::vector<std::string> activities;
    for (const auto& activity : session.activities()) {
        // An activity with a parent shows the parent's activity id, or "?" if that id is absent;
        // one without a parent shows "root".
        std::string text = activity.ownerType + " " + activity.name + " " +
                           (activity.parent ? activity.parent->parentActivityId.value_or("?") : "root") + ":";
        for (const auto& step : activity.steps) {
            text += " " + step.kind + (step.detail.is_string() ? " " + step.detail.get<std::string>() : "");
        }
        // The suffix makes a missing stop visible, as the steps alone would just end early.
        activities.push_back(text + (activity.stopped ? "" : " (running)"));
    }
    return activities;
}

PageReferenceRoute routeTo(const std::string& type) { return PageReferenceRoute{PageRef{type, {}, {}}}; }

TEST(O11yInstrumentationTests, EachBootAndRouteIsOneActivityStoppedOnce) {
    using Reports = std::function<void(O11yInstrumentation&)>;
    const InstrumentationContext context{"trace-1", "parent-1", true};
    struct Case {
        std::string name;
        Reports reports;
        std::vector<std::string> activities;
    };
    const std::vector<Case> cases{
        {"boot ready",
         [](auto& o) {
             // The second end finds no running boot and adds nothing, hence a single "stop".
             o.bootDidStart();
             o.bootDidEnd(nullptr);
             o.bootDidEnd(nullptr);
         },
         {"O11yInstrumentation ContainerBoot root: stop"}},
        {"boot failed",
         [](auto& o) {
             o.bootDidStart();
             o.bootDidEnd(makeError(GenericError("no page")));
         },
         {"O11yInstrumentation ContainerBoot root: error no page stop"}},
        {"end without start", [](auto& o) { o.bootDidEnd(makeError(GenericError("late"))); }, {}},
        {"a boot replaces a running one",
         [](auto& o) {
             // Starting again stops the first boot without an error and leaves the second one
             // running, as nothing ends it before the session is described.
             o.bootDidStart();
             o.bootDidStart();
         },
         {"O11yInstrumentation ContainerBoot root: stop", "O11yInstrumentation ContainerBoot root: (running)"}},
        {"routes end by value, in any order",
         [&](auto& o) {
             // Route "b" starts second and ends first. The ends pass newly built routes, so they
             // can only be matched by value. The last end for "a" finds nothing running, and its
             // error "again" is not recorded. Activities stay in start order, "a" before "b".
             o.routeDidStart(routeTo("a"), context);
             o.routeDidStart(routeTo("b"), std::nullopt);
             o.routeDidEnd(routeTo("b"), makeError(GenericError("rejected")));
             o.routeDidEnd(routeTo("a"), nullptr);
             o.routeDidEnd(routeTo("a"), makeError(GenericError("again")));
         },
         {"O11yInstrumentation ContainerRoute parent-1: stop",
          "O11yInstrumentation ContainerRoute root: error rejected stop"}},
    };
    for (const auto& testCase : cases) {
        auto session = InMemoryInstrumentedSession::make();
        O11yInstrumentation instrumentation(session);
        testCase.reports(instrumentation);
        EXPECT_EQ(describe(*session), testCase.activities) << testCase.name;
    }
}

}  // namespace
}  // namespace corvessa
