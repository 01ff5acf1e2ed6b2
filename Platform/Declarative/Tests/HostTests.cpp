/*
 * Pins down when a Host builds component bodies and what it keeps between builds: state slots,
 * state objects, observers, onChange and the appear and disappear calls. The usual path is a write
 * through a StateRef or a published value, which marks components dirty and posts a render to the
 * main queue; a settle or a drain then carries it out. Most tests take the StateRefs out of the
 * body while it runs, so they must render once before writing. Tables of steps run against one
 * host, and their expected values carry over from step to step.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Modifiers.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace platform::declarative::testing {
namespace {

// The property is tied to its owner through *this, so setting value announces the change on the
// model, which is what the components observe.
class Model : public reactive::ObservableObject {
public:
    reactive::Published<int> value{*this, 0};
};

using HostTest = DeclarativeTest;

// Handles to the parent's state slots, taken while its body runs.
struct ParentKnobs {
    // Empty until the parent's body has run, so the first settle must come before a step that uses
    // them.
    std::optional<StateRef<int>> generation, childId;
    std::optional<StateRef<bool>> shown;
};

TEST_F(HostTest, StateSurvivesParentRebuildsAndStartsAgainWithANewIdentity) {
    auto knobs = std::make_shared<ParentKnobs>();
    // The button's title is its count, so the state can be read from the screen. The tap closure
    // holds its own copy of the handle and outlives this body call.
    auto counter = [](BuildContext& ctx) {
        auto count = ctx.state<int>("count", 0);
        return button(std::to_string(count.get()), [count] { count.set(count.get() + 1); })
            .accessibilityIdentifier("counter");
    };
    Host host(parent([knobs, counter](BuildContext& ctx) {
        knobs->generation = ctx.state<int>("generation", 0);
        knobs->childId = ctx.state<int>("childId", 1);
        knobs->shown = ctx.state<bool>("shown", true);
        // The generation is shown only to give the parent something to build again for; the child
        // does not depend on it.
        return vstack({}, text(std::to_string(knobs->generation->get())),
                      knobs->shown->get() ? child(counter).id(knobs->childId->get()) : empty());
    }));
    Driver driver(host, clock);
    driver.settle();

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* count;
    };
    // The count runs through the steps: two taps make 2, a rebuild and an equal id keep it, id 2
    // starts at 0, and one tap there makes 1.
    const Step steps[] = {
        {"two taps",
         [&] {
             driver.tap(driver.find("counter"));
             driver.tap(driver.find("counter"));
         },
         "2"},
        {"a parent rebuild keeps it", [&] { knobs->generation->set(1); }, "2"},
        {"the same explicit id keeps it", [&] { knobs->childId->set(1); }, "2"},
        {"a new explicit id starts from the initial value", [&] { knobs->childId->set(2); }, "0"},
        {"a tap on the new identity", [&] { driver.tap(driver.find("counter")); }, "1"},
        {"leaving the tree drops it",
         [&] {
             knobs->shown->set(false);
             // Without this settle the two writes would fall into one render, the child would
             // never leave the tree and its count of 1 would remain.
             driver.settle();
             knobs->shown->set(true);
         },
         "0"},
    };
    for (const Step& step : steps) {
        step.act();
        driver.settle();
        EXPECT_EQ(driver.text(driver.find("counter")), step.count) << step.what;
    }
}

// Calls render() directly instead of settling, so each build happens at a known point.
TEST_F(HostTest, StateObjectIsMadeOncePerMountedIdentity) {
    int made = 0;
    std::optional<StateRef<int>> generation, id;
    std::shared_ptr<Model> seen;
    Host host(parent([&](BuildContext& ctx) {
        generation = ctx.state<int>("generation", 0);
        id = ctx.state<int>("id", 1);
        return child([&](BuildContext& childContext) {
                   // The factory runs only when this identity has no "model" yet, so made counts
                   // the mounts and not the builds.
                   seen = childContext.stateObject<Model>("model", [&] {
                       ++made;
                       return std::make_shared<Model>();
                   });
                   return text("row");
               })
            .id(id->get());
    }));
    host.render();
    generation->set(1);
    host.render();
    EXPECT_EQ(made, 1);
    // A raw pointer is enough for the comparison below: seen still owns the first model while the
    // factory allocates the second, so the two addresses cannot coincide.
    const Model* first = seen.get();
    id->set(2);
    host.render();
    EXPECT_EQ(made, 2);
    EXPECT_NE(seen.get(), first);
}

// Published values differ from preferences here: no comparison is made, and setting 0 over 0 still
// costs one build.
TEST_F(HostTest, EveryWillChangeRebuildsTheObserverOnceThoughWritesBeforeADrainCoalesce) {
    struct Case {
        const char* what;
        std::vector<int> writes;
        bool settleAfterEach;
        int rebuilds;
    };
    // Three writes before a drain cost one build, since the observer is already dirty after the
    // first. Draining between two writes gives two.
    const Case cases[] = {
        {"no write", {}, false, 0},
        {"a write of the present value", {0}, false, 1},
        {"three writes before a drain", {1, 2, 3}, false, 1},
        {"two writes, each drained", {1, 2}, true, 2},
    };
    for (const Case& c : cases) {
        auto model = std::make_shared<Model>();
        Host host(parent([model](BuildContext& ctx) {
            // Observing is part of the body, so the model's changes are tied to this component and
            // not to the host as a whole.
            ctx.observe(model);
            return text(std::to_string(model->value.get()));
        }));
        Driver driver(host, clock);
        driver.settle();
        const IdentityPath path = driver.findComponents<Parent>().front().path();
        for (int value : c.writes) {
            model->value.set(value);
            if (c.settleAfterEach) {
                driver.settle();
            }
        }
        driver.settle();
        // The first build counts as well: two drained writes must give 1 + 2 = 3 bodies.
        EXPECT_EQ(host.bodyCount(path), 1 + c.rebuilds) << c.what;
        EXPECT_EQ(driver.text(driver.root()), std::to_string(model->value.get())) << c.what;
    }
}

TEST_F(HostTest, AWriteOnAnotherThreadRebuildsTheObserverOnTheMainQueue) {
    auto model = std::make_shared<Model>();
    Host host(parent([model](BuildContext& ctx) {
        ctx.observe(model);
        return text(std::to_string(model->value.get()));
    }));
    Driver driver(host, clock);
    driver.settle();
    // The thread is joined before the checks, so the write has surely happened and only its
    // delivery to the main queue is still open.
    std::thread writer([model] { model->value.set(7); });
    writer.join();
    // The other thread must not touch the tree itself: the host is still clean and shows "0" until
    // settle runs the main queue.
    EXPECT_FALSE(host.isDirty());
    EXPECT_EQ(driver.text(driver.root()), "0");
    driver.settle();
    EXPECT_EQ(driver.text(driver.root()), "7");
}

// Each body run is logged next to the change calls, so the table also proves the order: the build
// first, then the callback.
TEST_F(HostTest, OnChangeRunsOnceAfterTheRebuildOnlyWhenTheValueChanged) {
    Log log = makeLog();
    std::optional<StateRef<int>> value;
    Host host(parent([&](BuildContext& ctx) {
        value = ctx.state<int>("value", 0);
        log->push_back("body");
        return text(std::to_string(value->get())).onChange(value->get(), [log](const AnyValue& newValue) {
            log->push_back("change " + newValue.debugString());
        });
    }));
    Driver driver(host, clock);

    struct Step {
        const char* what;
        std::vector<int> writes;
        std::vector<std::string> log;
    };
    // An equal write builds the body but calls nothing. For 6 and then 5, the render sees only 5,
    // equal to the value of the last build, so no change is reported. The first mount has nothing
    // to compare with and stays silent too.
    const Step steps[] = {
        {"first mount", {}, {"body"}},
        {"the same value", {0}, {"body"}},
        {"a new value", {5}, {"body", "change 5"}},
        {"the new value again", {5}, {"body"}},
        {"a change and back before the render", {6, 5}, {"body"}},
        {"two writes of one new value", {7, 7}, {"body", "change 7"}},
    };
    for (const Step& step : steps) {
        log->clear();
        for (int write : step.writes) {
            value->set(write);
        }
        driver.settle();
        EXPECT_EQ(*log, step.log) << step.what;
    }
}

TEST_F(HostTest, AppearGoesParentBeforeChildAndDisappearComesFirst) {
    Log log = makeLog();
    std::optional<StateRef<std::string>> shown;
    auto lifecycle = [log](Element element, const std::string& name) {
        // Wraps an element so that both calls log under its name; it is used on the root, on a row
        // and on the row's text to cover three levels.
        return std::move(element).onAppear(logs(log, "appear " + name)).onDisappear(logs(log, "disappear " + name));
    };
    // The name is also the explicit id, so changing it replaces the row instead of updating it in
    // place.
    auto row = [lifecycle](std::string name) {
        return child([lifecycle, name](BuildContext&) {
                   return lifecycle(vstack({}, lifecycle(text(name), name + ".text")), name);
               })
            .id(name);
    };
    // Held by pointer so that the last step can destroy the host and log what its destruction
    // triggers.
    auto host = std::make_unique<Host>(parent([&](BuildContext& ctx) {
        shown = ctx.state<std::string>("shown", "A");
        return lifecycle(vstack({}, row(shown->get())), "root");
    }));
    Driver driver(*host, clock);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> log;
    };
    // Disappear calls also go from parent to child, and all of them come before the new row
    // appears. While hidden, the switch from B to C logs nothing: B was already reported gone, and
    // C appears only when the host is visible again.
    const Step steps[] = {
        {"first render", [] {}, {"appear root", "appear A", "appear A.text"}},
        {"a replaced row", [&] { shown->set("B"); }, {"disappear A", "disappear A.text", "appear B", "appear B.text"}},
        {"hidden", [&] { host->setVisible(false); }, {"disappear root", "disappear B", "disappear B.text"}},
        {"a change while hidden", [&] { shown->set("C"); }, {}},
        {"shown again", [&] { host->setVisible(true); }, {"appear root", "appear C", "appear C.text"}},
        {"the host goes away", [&] { host.reset(); }, {"disappear root", "disappear C", "disappear C.text"}},
    };
    for (const Step& step : steps) {
        log->clear();
        step.act();
        // The driver refers to the host, so it must not be used once the last step has destroyed
        // it.
        if (host != nullptr) {
            driver.settle();
        }
        EXPECT_EQ(*log, step.log) << step.what;
    }
}

// Separates the two ways to a render: a driver's tap renders at once without draining the queue,
// while a write from outside waits for the main queue.
TEST_F(HostTest, AWriteOutsideARenderPostsOneRenderAndDriversNeverDrain) {
    Log log = makeLog();
    std::optional<StateRef<int>> count;
    Host host(parent([&](BuildContext& ctx) {
        count = ctx.state<int>("count", 0);
        return button(std::to_string(count->get()),
                      [log, ref = *count] {
                          // The handler does both: the write is rendered as part of the tap, and
                          // the posted block shows whether anything drained the queue.
                          ref.set(ref.get() + 1);
                          dispatch::DispatchQueue::main()->async(logs(log, "posted"));
                      })
            .accessibilityIdentifier("button");
    }));
    Driver driver(host, clock);
    driver.settle();

    driver.tap(driver.find("button"));
    EXPECT_EQ(driver.text(driver.find("button")), "1");  // rendered at once
    EXPECT_TRUE(log->empty());                           // the posted block waits for a drain
    // Also empties the queue, which the count of pending blocks below relies on.
    driver.settle();
    EXPECT_EQ(*log, std::vector<std::string>{"posted"});

    count->set(2);
    count->set(3);
    EXPECT_TRUE(host.isDirty());
    // Two writes, one block: the second finds the render already posted. The screen keeps "1"
    // until the drain and then goes straight to 3.
    EXPECT_EQ(dispatch::MainQueue::pendingCount(), 1u);
    EXPECT_EQ(driver.text(driver.find("button")), "1");
    dispatch::MainQueue::drain();
    EXPECT_FALSE(host.isDirty());
    EXPECT_EQ(driver.text(driver.find("button")), "3");
}

TEST_F(HostTest, OnlyDirtyComponentsAndTheirSubtreesRebuild) {
    std::optional<StateRef<int>> parentState, firstState;
    // Takes a pointer to the variable that receives the row's handle; null means that the test
    // does not need to write to that row. The body keeps the pointer, so the variable must outlive
    // the host.
    auto row = [](std::optional<StateRef<int>>* state) {
        return child([state](BuildContext& ctx) {
            auto ref = ctx.state<int>("value", 0);
            if (state != nullptr) {
                *state = ref;
            }
            return text(std::to_string(ref.get()));
        });
    };
    Host host(parent([&](BuildContext& ctx) {
        parentState = ctx.state<int>("value", 0);
        return vstack({}, row(&firstState), row(nullptr));
    }));
    Driver driver(host, clock);
    driver.settle();
    const std::vector<ElementHandle> rows = driver.findComponents<Child>();
    // The table below indexes both rows, so the test stops here if either is missing.
    ASSERT_EQ(rows.size(), 2u);
    const IdentityPath parentPath = driver.root().path();

    struct Step {
        const char* what;
        std::function<void()> write;
        int parent, first, second;
    };
    // The counts are totals since the mount. A write in the first row raises only its own from 1
    // to 2. A write in the parent, even of the same value, builds the parent and both rows: 2, 3,
    // 2.
    const Step steps[] = {
        {"first render", [] {}, 1, 1, 1},
        {"a row's own state", [&] { firstState->set(1); }, 1, 2, 1},
        {"the parent's state, same value", [&] { parentState->set(0); }, 2, 3, 2},
    };
    for (const Step& step : steps) {
        step.write();
        driver.settle();
        EXPECT_EQ(host.bodyCount(parentPath), step.parent) << step.what;
        EXPECT_EQ(host.bodyCount(rows[0].path()), step.first) << step.what;
        EXPECT_EQ(host.bodyCount(rows[1].path()), step.second) << step.what;
    }
}

// A label that says whether its value builds what the last one built: its text is its input.
struct Caption final : EquatableComponent<Caption> {
    Caption(std::string text, int* bodies) : text(std::move(text)), bodies(bodies) {}
    // Leaves out the bodies pointer, which is only a counter for the test. An input that changes
    // what is shown must be compared here, or the old subtree would stay on screen.
    bool operator==(const Caption& other) const { return text == other.text; }
    Element body(BuildContext& ctx) const override {
        // Counts through a pointer because body is const and the component value is made again on
        // each build of its owner.
        ++*bodies;
        // The taps live in the host's slot and not in the struct, so they survive a change of
        // text.
        auto taps = ctx.state<int>("taps", 0);
        return button(text + " " + std::to_string(taps.get()), [taps] { taps.set(taps.get() + 1); })
            .accessibilityIdentifier("caption");
    }
    std::string text;
    int* bodies;
};

// Puts an equatable component beside an ordinary child, so the second counter shows what happens
// without a comparison of inputs.
TEST_F(HostTest, AComponentWithTheSameInputsKeepsItsSubtreeUnlessItIsDirty) {
    int captionBodies = 0, plainBodies = 0;
    std::optional<StateRef<std::string>> input;
    std::optional<StateRef<int>> generation;
    Host host(parent([&](BuildContext& ctx) {
        input = ctx.state<std::string>("input", "a");
        generation = ctx.state<int>("generation", 0);
        return vstack({}, component<Caption>(input->get(), &captionBodies), child([&](BuildContext&) {
                          ++plainBodies;
                          return text("plain");
                      }));
    }));
    Driver driver(host, clock);
    driver.settle();

    struct Step {
        const char* what;
        std::function<void()> act;
        int captionBodies, plainBodies;
        const char* caption;
    };
    // Equal inputs save Caption a build while the plain child goes from 1 to 2. Its own write
    // builds Caption alone, and a new text keeps the tap: "b 1". A new environment reaches it even
    // though its inputs are equal, because the comparison does not cover the environment.
    const Step steps[] = {
        {"first render", [] {}, 1, 1, "a 0"},
        {"the owner builds again with the same input", [&] { generation->set(1); }, 1, 2, "a 0"},
        {"its own state is written (dirty)", [&] { driver.tap(driver.find("caption")); }, 2, 2, "a 1"},
        {"the input changes", [&] { input->set("b"); }, 3, 3, "b 1"},
        {"the same input once more", [&] { input->set("b"); }, 3, 4, "b 1"},
        {"a new environment", [&] { host.environmentChanged(); }, 4, 5, "b 1"},
    };
    for (const Step& step : steps) {
        step.act();
        driver.settle();
        EXPECT_EQ(captionBodies, step.captionBodies) << step.what;
        EXPECT_EQ(plainBodies, step.plainBodies) << step.what;
        EXPECT_EQ(driver.text(driver.find("caption")), step.caption) << step.what;
    }
}

TEST_F(HostTest, ABodyThatWritesOnEveryBuildIsARenderLoop) {
#ifdef NDEBUG
    // Without assertions no error is thrown, so the check for RenderLoopError can hold only in
    // debug builds.
    GTEST_SKIP() << "release builds log the loop and stop";
#endif
    struct Case {
        const char* what;
        int writesUpTo;
        bool loops;
    };
    // With a limit of 3 the body writes at 0, 1 and 2 and stops at the fourth build, which is why
    // the count below is 3 + 1. The million is just a limit that the host must give up long before
    // reaching.
    const Case cases[] = {
        {"writes that stop after three builds", 3, false},
        {"a write on every build", 1'000'000, true},
    };
    for (const Case& c : cases) {
        Host host(parent([&](BuildContext& ctx) {
            auto builds = ctx.state<int>("builds", 0);
            // Writing inside the body makes the component dirty again during its own build, so
            // render() has to go round once more.
            if (builds.get() < c.writesUpTo) {
                builds.set(builds.get() + 1);
            }
            return text("page");
        }));
        if (c.loops) {
            try {
                // Rendered directly, so that the error comes out of this call and into the catch
                // below.
                host.render();
                ADD_FAILURE() << c.what << ": no RenderLoopError";
            } catch (const RenderLoopError& error) {
                // The message must name the component that loops, by its place and type in the
                // identity path.
                EXPECT_THAT(error.what(), ::testing::HasSubstr("0:Parent")) << c.what;
            }
        } else {
            EXPECT_NO_THROW(host.render()) << c.what;
            EXPECT_EQ(host.bodyCount(IdentityPath{{"0:Parent"}}), c.writesUpTo + 1) << c.what;
        }
        // Runs what this case may have posted while its host still exists, so that nothing is left
        // over for the next case.
        dispatch::MainQueue::drain();
    }
}

// The weak handle leaves the decision to its user: lock() gives a usable handle or an empty one,
// so a late callback can check before it writes.
TEST_F(HostTest, AWeakStateHandleWritesWhileItsIdentityIsMountedAndNothingAfterItLeft) {
    std::optional<StateRef<bool>> shown;
    std::optional<WeakStateRef<int>> weakCount;
    Host host(parent([&](BuildContext& ctx) {
        shown = ctx.state<bool>("shown", true);
        return shown->get() ? child([&](BuildContext& inner) {
                                  auto count = inner.state<int>("count", 0);
                                  // Made from the strong handle in the body; the variable outside
                                  // keeps only the weak one, so the test does not hold on to the
                                  // slot.
                                  weakCount = WeakStateRef<int>(count);
                                  return text(std::to_string(count.get())).accessibilityIdentifier("count");
                              })
                            : empty();
    }));
    Driver driver(host, clock);
    driver.settle();

    // While the child is mounted, a write through the locked handle behaves like any other and
    // rebuilds the text.
    ASSERT_TRUE(weakCount->lock());
    weakCount->lock()->set(5);
    driver.settle();
    EXPECT_EQ(driver.text(driver.find("count")), "5");

    // Copied before the child leaves, as a late callback would hold it; unmounting must empty this
    // copy too.
    const WeakStateRef<int> heldByATimer = *weakCount;
    shown->set(false);
    driver.settle();
    EXPECT_FALSE(heldByATimer.lock());
}

}  // namespace
}  // namespace platform::declarative::testing
