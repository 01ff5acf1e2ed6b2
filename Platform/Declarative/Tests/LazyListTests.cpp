// Lazy lists and stacks: the window and its overscan, rows arriving and leaving as the list scrolls, state
// kept for rows that scrolled out, identities equal to those of a list that builds every row, the dump's
// range and the driver's search by scrolling.
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/LazyRows.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Testing/FakeImageLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::declarative::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ten rows of 44 points fill this viewport: a list at its top builds twenty.
Environment phone() {
    Environment environment;
    // Later offsets follow from this height: 440 moves a list by one window of ten rows, and 3960
    // is the last offset of 100 rows, 100 * 44 - 440.
    environment.viewport = ui::Size{390, 440};
    return environment;
}

// Makes "r0" up to "r<count - 1>". The number in a name is the row's first position, so a test can
// still tell after an insert or a delete which original row it is looking at. A count of zero
// gives no names.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index) names.push_back("r" + std::to_string(index));
    return names;
}

// The texts of the first list's rows, in order, as built.
std::vector<std::string> builtRows(const Host& host, const Driver& driver) {
    std::vector<std::string> rows;
    // With no list in the tree the result is empty, so a comparison with expected rows fails
    // cleanly instead of calling front() on an empty vector.
    const std::vector<ElementHandle> lists = driver.findAll(ElementKind::list);
    if (lists.empty()) return rows;
    for (const ElementHandle& row : lists.front().children()) rows.push_back(driver.text(row));
    (void)host;
    return rows;
}

// Half-open like the windows: range(5, 25) is "r5" to "r24". The names match those of numbered(),
// so the result can be compared with built rows directly.
std::vector<std::string> range(int first, int end) {
    std::vector<std::string> names;
    for (int index = first; index < end; ++index) names.push_back("r" + std::to_string(index));
    return names;
}

// Each geometry gives the row count, row length, viewport length and offset. Each window gives the
// first and end row built, the row count, then the first and end row visible, with ends exclusive.
TEST(LazyRowsTest, TheWindowIsTheVisibleRowsAndOneWindowOfOverscan) {
    struct Case {
        const char* what;
        internal::WindowGeometry geometry;
        RowWindow window;
    };
    // Ten visible rows bring ten rows of overscan, five on either side: at offset 440 rows 10-19
    // show and 5-24 are built. Overscan that doesn't fit on one side goes to the other: two rows
    // down only 2 fit before, so 8 go after and the window is still 20 long. At offset 22 the
    // viewport ends at 462, inside the eleventh row, which makes 11 visible and 21 built. With a
    // single row of overscan, half of it rounds down to none before and one after.
    const Case cases[] = {
        {"no viewport: every row", {100, 44, 0, 0}, {0, 100, 100, 0, 100}},
        {"no rows", {0, 44, 440, 0}, {0, 0, 0, 0, 0}},
        {"fewer rows than a window", {7, 44, 440, 0}, {0, 7, 7, 0, 7}},
        {"at the top: all overscan after", {100, 44, 440, 0}, {0, 20, 100, 0, 10}},
        {"half a row down: one more row visible", {100, 44, 440, 22}, {0, 21, 100, 0, 11}},
        {"a window down: half before, half after", {100, 44, 440, 440}, {5, 25, 100, 10, 20}},
        {"two rows down: the overscan before is cut short", {100, 44, 440, 88}, {0, 20, 100, 2, 12}},
        {"at the bottom: all overscan before", {100, 44, 440, 3960}, {80, 100, 100, 90, 100}},
        {"past the bottom: clamped", {100, 44, 440, 99999}, {80, 100, 100, 90, 100}},
        {"above the top: clamped", {100, 44, 440, -50}, {0, 20, 100, 0, 10}},
        {"shorter rows: more of them", {100, 22, 440, 0}, {0, 40, 100, 0, 20}},
        {"a window of one row", {100, 44, 44, 440}, {10, 12, 100, 10, 11}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(internal::windowFor(c.geometry), c.window) << c.what;
    }
}

// A built row's length is what its frames and paddings fix along the axis, from the innermost modifier out.
TEST(LazyRowsTest, ARowsLengthIsWhatItsFramesAndPaddingsFix) {
    // A new element for every use, with a height no other case value equals, so a result of 79 can
    // only come from this frame.
    const auto tall = [] { return text("t").frame({.height = 79}); };
    struct Case {
        const char* what;
        Element row;
        std::optional<double> length;
    };
    // Modifiers apply in the order written. Padding inside a fixed frame is absorbed by it, while
    // padding outside adds to both edges: 79 + 2 * 8 = 95. The default padding adds 16 an edge,
    // giving 111. In the vertical stack the empty Element() adds neither length nor spacing, so
    // three children have two gaps. A vertical sum is unknown as soon as one child is unknown,
    // whereas a horizontal stack skips unknown children and takes the longest of the rest.
    const Case cases[] = {
        {"a text: nothing fixes it", text("t"), std::nullopt},
        {"a fixed frame", tall(), 79.0},
        {"padding inside the frame", text("t").padding(10).frame({.height = 79}), 79.0},
        {"padding outside the frame", tall().padding(ui::Edges::vertical, 8), 95.0},
        {"horizontal padding", tall().padding(ui::Edges::horizontal, 8), 79.0},
        {"the platform's padding", tall().padding(), 111.0},
        {"a minimum over a text", text("t").frame({.minHeight = 21}), 21.0},
        {"a minimum under its content", tall().frame({.minHeight = 21}), 79.0},
        {"a maximum over its content", tall().frame({.maxHeight = 50}), 50.0},
        {"a vertical stack sums, spacers and spacing included",
         vstack({.spacing = 4}, tall(), spacer(), tall(), Element()), 79.0 + 4 + 0 + 4 + 79},
        {"the platform's spacing", vstack({}, tall(), tall()), 79.0 + 8 + 79},
        {"a vertical stack with a text", vstack({}, tall(), text("t")), std::nullopt},
        {"a horizontal stack takes its longest known child", hstack({}, tall(), text("t"), spacer()), 79.0},
        {"a button takes its label's", button([] {}, tall()), 79.0},
        {"a component takes its body's", child([tall](BuildContext&) { return tall(); }), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(internal::fixedLength(c.row, ui::Axis::vertical), c.length) << c.what;
    }
    // The same measurement along the other axis: here the frame's width fixes the length.
    EXPECT_EQ(internal::fixedLength(text("t").frame({.width = 30}), ui::Axis::horizontal), 30.0);
}

TEST(LazyRowsTest, CuttingKeepsContainersAndTheSiblingIndexOfTheFirstRow) {
    // slots: row0 | group(row1 row2 row3) | 5 made rows | section(header, rowA, rowB, no footer) | row9
    std::vector<Element> declared;
    // Slots number the rows through their containers: row0 is 0, the group's rows 1-3, the made
    // rows 4-8, the section's header 9, rowA 10, rowB 11 and row9 12. Sibling indexes count
    // differently: the group and the section take one each, while every made row takes its own, so
    // the group is 1, the made rows 2-6, the section 7 and row9 8.
    declared.push_back(text("row0"));
    declared.push_back(group(text("row1"), text("row2"), text("row3")));
    declared.push_back(lazyForEachIndex(5, [](size_t index) { return text("made" + std::to_string(index)); }));
    declared.push_back(section(text("head"), {text("rowA"), text("rowB")}));
    declared.push_back(text("row9"));
    // 1 + 3 + 5 + 3 + 1. The absent footer takes no slot, but the header does.
    EXPECT_EQ(internal::slotCount(declared, true), 13u);
    struct Case {
        size_t first, end;
        const char* rows;
        uint32_t firstChildIndex;
    };
    // Slots 2-5 start inside the group, so the cut begins with the group itself, at sibling index
    // 1, holding just row2 and row3. Slots 5-6 start at made1, whose index is 3. In the last case
    // the header's slot 9 lies before the cut, yet the section still carries its header along with
    // rowB.
    const Case cases[] = {
        {0, 13, "row0|row1 row2 row3|made0|made1|made2|made3|made4|head rowA rowB|row9", 0},
        {2, 6, "row2 row3|made0|made1", 1},
        {5, 7, "made1|made2", 3},
        {8, 11, "made4|head rowA", 6},
        {9, 11, "head rowA", 7},
        {11, 13, "head rowB|row9", 7},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a cut that fails to write the index can't pass by accident.
        uint32_t firstChildIndex = 99;
        // Starts empty for each case, so no made row is carried over from the cut before.
        internal::MadeRows made;
        const std::vector<Element> cut = internal::cutToSlots(declared, c.first, c.end, true, firstChildIndex, made);
        std::string rows;
        for (const Element& child : cut) {
            // A cut returns loose elements, so each is rendered in a host of its own to read its
            // text. A container's texts come back joined by spaces, and the bar added here marks
            // where one top-level element ends and the next begins.
            Host host(child);
            host.render();
            foundation::ManualClock clock;
            rows += (rows.empty() ? "" : "|") + Driver(host, clock).text(Driver(host, clock).root());
        }
        EXPECT_EQ(rows, c.rows) << c.first << "-" << c.end;
        EXPECT_EQ(firstChildIndex, c.firstChildIndex) << c.first << "-" << c.end;
    }
}

// The rows one cut made are what the next cut of the same rows starts from: it holds exactly the rows of
// its own slots, makes only those it lacks, and gives up the inputs of those it drops or replaces. Once the
// declaration is replaced, a row is kept only for an equal input.
TEST(LazyRowsTest, EachCutHoldsTheRowsOfItsSlotsAndMakesOnlyThoseItLacks) {
    int madeCount = 0;
    // Declares one row per input. The maker counts its calls, which is how a step sees what was
    // really made, and the last function hands out the input by which a row is compared after a
    // new declaration.
    const auto declare = [&madeCount](std::vector<std::string> inputs) {
        std::vector<Element> declared;
        declared.push_back(lazyForEachIndex(
            inputs.size(),
            [&madeCount](size_t index) {
                ++madeCount;
                return text("row" + std::to_string(index));
            },
            [inputs](size_t index) { return AnyValue(inputs[index]); }));
        return declared;
    };
    const std::vector<std::string> first = {"a", "b", "c", "d", "e", "f", "g", "h"};
    std::vector<std::string> edited = first;
    // Row 1 alone differs between the two declarations.
    edited[1] = "B";
    std::vector<Element> declared = declare(first);
    internal::MadeRows made;
    std::vector<AnyValue> replaced;
    struct Step {
        const char* what;
        size_t first, end;
        std::optional<std::vector<std::string>> redeclared;  // a new declaration before the cut
        std::vector<size_t> held;                             // the rows `made` holds after the cut
        int madeNow;                                          // rows made by this cut
        size_t replacedNow;                                   // inputs given up by this cut
    };
    // The steps build on each other, as `made` and `declared` carry over. Going from slots 0-3 to
    // 2-5 gives up the inputs of rows 0 and 1 and makes rows 4 and 5. Going back to 0-1 drops four
    // and makes two, because a dropped row isn't remembered. After the new declaration row 0 is
    // kept for its equal input and row 1 is made again, but both old inputs are given up: a kept
    // row takes over its new input too.
    const Step steps[] = {
        {"the first cut", 0, 4, std::nullopt, {0, 1, 2, 3}, 4, 0},
        {"two rows out, two in", 2, 6, std::nullopt, {2, 3, 4, 5}, 2, 2},
        {"the same slots", 2, 6, std::nullopt, {2, 3, 4, 5}, 0, 0},
        {"back to the top", 0, 2, std::nullopt, {0, 1}, 2, 4},
        {"a new declaration, one input changed", 0, 2, edited, {0, 1}, 1, 2},
    };
    for (const Step& step : steps) {
        if (step.redeclared) {
            declared = declare(*step.redeclared);
            // Has to come between the new declaration and its first cut: the rows in `made` were
            // made from the old one, and from here on they may stay only if their inputs compare
            // equal.
            internal::forgetMakers(made);
        }
        // Reset for each step, so the counts below cover this cut alone and not the rows made
        // earlier.
        madeCount = 0;
        replaced.clear();
        uint32_t firstChildIndex = 0;
        const std::vector<Element> cut =
            internal::cutToSlots(declared, step.first, step.end, true, firstChildIndex, made, &replaced);
        EXPECT_EQ(cut.size(), step.end - step.first) << step.what;
        std::vector<size_t> held;
        // The second half of a place is the row's index in its for-each. The indexes are compared
        // in the order `made` iterates, so the expected rows are listed ascending.
        for (const auto& [place, row] : made) held.push_back(place.second);
        EXPECT_EQ(held, step.held) << step.what;
        EXPECT_EQ(madeCount, step.madeNow) << step.what;
        EXPECT_EQ(replaced.size(), step.replacedNow) << step.what;
    }
}

using LazyListTest = DeclarativeTest;

// A list of keyed rows, each logging its arrivals and departures.
struct KeyedList {
    // The element from root() captures this object, so a KeyedList must outlive the host that
    // renders it. The tests declare the model before the host for that reason.
    explicit KeyedList(std::vector<std::string> initial) : names(std::move(initial)) {}

    Element root() {
        return parent([this](BuildContext& ctx) {
            // Stored on each run of the body, so that publish() can write the state from outside
            // it.
            generation = ctx.state<int>("generation", 0);
            // The names are read while the body runs: changing them has no effect on the list
            // until the owner builds again.
            return list(forEach(
                names, [](const std::string& name) { return name; },
                [this](const std::string& name) {
                    return text(name).onAppear(logs(log, "+" + name)).onDisappear(logs(log, "-" + name));
                }));
        });
    }
    // The rows changed: the list's owner builds again.
    void publish(std::vector<std::string> next) {
        // Names first, then the state write that makes the owner dirty, so that the next build
        // finds the new rows. This needs a first render: until the body has run, `generation` is
        // empty and must not be dereferenced.
        names = std::move(next);
        // Adding one always gives a value other than the current one, so the write counts as a
        // change even when the same names are published again.
        generation->set(generation->get() + 1);
    }

    std::vector<std::string> names;
    // Empty until the first build, as a state reference can only be had from a build context.
    std::optional<StateRef<int>> generation;
    Log log = makeLog();
};

// Checks both sides of every move: which rows are built, and which handlers ran in which order.
// Each step starts from the offset and rows the one before it left.
TEST_F(LazyListTest, RowsFollowTheWindowThroughScrollsInsertsDeletesAndMoves) {
    KeyedList model(numbered(100));
    Host host(model.root(), phone());
    Driver driver(host, clock);
    driver.settle();
    EXPECT_EQ(builtRows(host, driver), range(0, 20));
    // Twenty arrivals for twenty built rows; the other eighty have not appeared.
    EXPECT_EQ(model.log->size(), 20u);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> rows;
        std::vector<std::string> events;
    };
    // Looks the list up anew for each scroll instead of holding one handle across rebuilds.
    const auto list = [&] { return driver.findAll(ElementKind::list).front(); };
    // n0, n1, n2 and then r0 to r99, 103 rows in all, which puts r0 at index 3.
    std::vector<std::string> inserted = {"n0", "n1", "n2"};
    for (const std::string& name : numbered(100)) inserted.push_back(name);
    std::vector<std::string> moved = numbered(100);
    // Trades a row inside the top window for one outside it: r30 comes to index 6 and r6 goes to
    // index 30.
    std::swap(moved[6], moved[30]);
    // The window is a range of indexes, so at offset 440 it stays 5-24 whatever is published. With
    // three rows above, index 5 holds r2 and index 24 holds r21. Dropping the first 13 of the 103
    // leaves r10 in front, so the same indexes hold r15 to r34. Rows in both windows, such as r15
    // to r21 in that step, log nothing, and departures come before arrivals.
    const Step steps[] = {
        {"a window down", [&] { driver.scroll(list(), 440); }, range(5, 25),
         {"-r0", "-r1", "-r2", "-r3", "-r4", "+r20", "+r21", "+r22", "+r23", "+r24"}},
        {"the same offset again", [&] { driver.scroll(list(), 440); }, range(5, 25), {}},
        {"three rows inserted above: the window stays, its rows shift", [&] { model.publish(inserted); },
         range(2, 22), {"-r22", "-r23", "-r24", "+r2", "+r3", "+r4"}},
        {"ten rows deleted above", [&] {
             model.publish(std::vector<std::string>(inserted.begin() + 13, inserted.end()));
         },
         range(15, 35), {"-r2", "-r3", "-r4", "-r5", "-r6", "-r7", "-r8", "-r9", "-r10", "-r11", "-r12",
                         "-r13", "-r14", "+r22", "+r23", "+r24", "+r25", "+r26", "+r27", "+r28", "+r29", "+r30",
                         "+r31", "+r32", "+r33", "+r34"}},
        {"back to the full list and the top", [&] {
             model.publish(numbered(100));
             driver.settle();
             driver.scroll(list(), 0);
         },
         range(0, 20), {}},
        {"a row moved in from below, another out", [&] { model.publish(moved); },
         [&] {
             std::vector<std::string> rows = range(0, 20);
             rows[6] = "r30";
             return rows;
         }(),
         {"-r6", "+r30"}},
    };
    for (const Step& step : steps) {
        // Cleared before the step acts, so the log holds this step's events alone.
        model.log->clear();
        step.act();
        driver.settle();
        EXPECT_EQ(builtRows(host, driver), step.rows) << step.what;
        // This step publishes and scrolls with a settle in between, so its log mixes two moves.
        // Only its rows are checked; it is there to bring the list back to a known start.
        if (std::string(step.what) != "back to the full list and the top") {
            EXPECT_EQ(*model.log, step.events) << step.what;
        }
    }
}

TEST_F(LazyListTest, TheDumpSaysWhichRowsAreBuiltAndFullListsPrintAsBefore) {
    KeyedList model(numbered(100));
    Host host(model.root(), phone());
    Driver driver(host, clock);
    driver.settle();
    // The dump names the last row built, 0-19, where a RowWindow would say 0 and 20.
    EXPECT_THAT(driver.dump(), HasSubstr("List rows 0-19 of 100 built\n"));
    EXPECT_THAT(driver.dump(), HasSubstr("Text \"r19\""));
    // The quotes belong to the match: they make it the whole text of a row rather than a part of
    // one.
    EXPECT_THAT(driver.dump(), ::testing::Not(HasSubstr("\"r20\"")));
    driver.scroll(driver.findAll(ElementKind::list).front(), 3960);
    // The last offset of 100 rows shows 90-99, and the whole overscan goes before them, down to
    // row 80.
    EXPECT_THAT(driver.dump(), HasSubstr("List rows 80-99 of 100 built\n"));

    KeyedList small(numbered(5));
    Host shortList(small.root(), phone());
    Driver smallDriver(shortList, clock);
    smallDriver.settle();
    // Five rows are fewer than a window, so all are built and the line ends right after the name,
    // with no range.
    EXPECT_THAT(smallDriver.dump(), HasSubstr("List\n"));
}

// Identities of built rows are those the rows have in a list that builds them all: in groups, sections and
// rows made on demand, at any offset.
TEST_F(LazyListTest, BuiltRowsHaveTheIdentitiesOfTheFullList) {
    // 85 slots: a header and 30 made rows, 12 grouped rows, a loose one, then 40 rows and a
    // footer. Every call declares the same content anew, so the two hosts share no elements.
    const auto content = [] {
        std::vector<Element> tail;
        for (int index = 0; index < 40; ++index) tail.push_back(text("tail " + std::to_string(index)));
        std::vector<Element> plain;
        for (int index = 0; index < 12; ++index) plain.push_back(text("plain " + std::to_string(index)));
        return list(section(text("Made"), {lazyForEachIndex(30, [](size_t index) {
                                return child([index](BuildContext&) { return text("made " + std::to_string(index)); });
                            })}),
                    group(std::move(plain)), text("loose"),
                    section(std::nullopt, std::move(tail), text("end")));
    };
    // Given no viewport, this host builds every row and serves as the reference.
    Host everything(content());
    everything.render();
    Driver all(everything, clock);
    Host lazy(content(), phone());
    lazy.render();
    Driver some(lazy, clock);
    // The offsets put the top of the viewport in different containers: at 44 points a row, 1000
    // falls among the made rows and 1500 at slot 34, in the group. 5000 is past the end, as 85
    // rows are 3740 long, and tests the clamped window.
    for (double offset : {0.0, 300.0, 1000.0, 1500.0, 5000.0}) {
        some.scroll(some.findAll(ElementKind::list).front(), offset);
        const std::vector<ElementHandle> texts = some.findAll(ElementKind::text);
        // Stops a nearly empty window from passing, since the loop below would then compare little
        // or nothing.
        ASSERT_GE(texts.size(), 20u) << offset;
        for (const ElementHandle& built : texts) {
            // The path comes from the lazy host and is resolved in the full one. Equal texts mean
            // that the path leads to the same row in both; an index counted from the window's
            // start instead of the list's would lead to another row.
            EXPECT_EQ(some.text(built), all.text(ElementHandle(everything, built.path())))
                << offset << " " << built.path().toString();
        }
    }
}

// A counter that keeps its count in view state; its explicit id is its name unless given.
Element counterRow(const std::string& name, const std::string& id = "") {
    // The accessibility identifier is the name even when an id is given, so a test can find two
    // rows separately although they share an explicit id.
    return child([name](BuildContext& ctx) {
               auto count = ctx.state<int>("count", 0);
               return button(name + " " + std::to_string(count.get()), [count] { count.set(count.get() + 1); })
                   .accessibilityIdentifier(name);
           })
        .id(id.empty() ? name : id);
}

TEST_F(LazyListTest, ARowThatScrollsOutKeepsItsStateUntilItIsNoLongerDeclared) {
    // Captured by reference in the body below, so that the test can change the rows and then write
    // `generation` to have them declared again.
    std::vector<std::string> names = numbered(100);
    std::optional<StateRef<int>> generation;
    Host host(parent([&](BuildContext& ctx) {
                  generation = ctx.state<int>("generation", 0);
                  std::vector<Element> rows;
                  for (const std::string& name : names) rows.push_back(counterRow(name));
                  return list(std::move(rows));
              }),
              phone());
    Driver driver(host, clock);
    driver.settle();
    // The row is looked up for each tap, since the first tap changes its state and has its body
    // run again.
    driver.tap(driver.find("r3"));
    driver.tap(driver.find("r3"));
    const auto list = [&] { return driver.findAll(ElementKind::list).front(); };
    const auto count = [&] { return driver.text(driver.find("r3")); };
    // 2000 / 44 is a little over 45, so the overscan before the viewport starts near row 40 and r3
    // is well outside the window.
    driver.scroll(list(), 2000);
    // findAll answers from the built rows and doesn't scroll, so an empty result shows that r3 is
    // really gone from the tree.
    EXPECT_TRUE(driver.findAll("r3").empty());
    driver.scroll(list(), 0);
    EXPECT_EQ(count(), "r3 2") << "scrolled out and back";

    driver.scroll(list(), 2000);
    generation->set(1);  // the owner builds again with the same rows
    driver.settle();
    driver.scroll(list(), 0);
    EXPECT_EQ(count(), "r3 2") << "kept through a rebuild of the owner";

    driver.scroll(list(), 2000);
    // r3 is taken out of the declaration while it is scrolled out, so its kept state is all that
    // is left of it to drop.
    names.erase(names.begin() + 3);
    generation->set(2);
    // This settle makes the owner build once without r3. If the name were put back before that
    // build, r3 would never have been undeclared and its count would rightly survive.
    driver.settle();
    names.insert(names.begin() + 3, "r3");
    generation->set(3);
    driver.settle();
    driver.scroll(list(), 0);
    EXPECT_EQ(count(), "r3 0") << "dropped while it was not declared";
}

// Two rows that declare one id are told apart by their order among the built rows. When the later one
// scrolls out while the earlier one stays built, it leaves as a row that scrolled out: it keeps its state.
TEST_F(LazyListTest, ARowSharingItsIdWithARowStillBuiltKeepsItsStateWhenItScrollsOut) {
    std::vector<Element> rows;
    for (const std::string& name : numbered(100)) {
        // r6 and r22 lie 16 rows apart: at offset 0 the window 0-19 holds r6 alone, at 440 the
        // window 5-24 holds both.
        rows.push_back(counterRow(name, name == "r6" || name == "r22" ? "twin" : ""));
    }
    Host host(list(std::move(rows)), phone());
    Driver driver(host, clock);
    driver.settle();
    const auto list = [&] { return driver.findAll(ElementKind::list).front(); };
    driver.scroll(list(), 440);
    // Confirms the window starts at r5, so both twins are built before they are tapped.
    ASSERT_EQ(builtRows(host, driver).front(), "r5 0");
    // One tap for r22 and two for r6: different counts show at once if the twins' states are
    // swapped or shared.
    driver.tap(driver.find("r22"));
    driver.tap(driver.find("r6"));
    driver.tap(driver.find("r6"));
    // Leaves r6 built and takes r22 out. With one twin left in the window, order alone no longer
    // tells the two apart, so this is where r22's state could be lost or r6 could pick it up.
    driver.scroll(list(), 0);
    EXPECT_TRUE(driver.findAll("r22").empty());
    EXPECT_EQ(driver.text(driver.find("r6")), "r6 2") << "the earlier twin stayed built";
    driver.scroll(list(), 440);
    EXPECT_EQ(driver.text(driver.find("r22")), "r22 1") << "the later twin scrolled out and back";
    EXPECT_EQ(driver.text(driver.find("r6")), "r6 2");
}

// An owner that declares its rows again (its state written) keeps the built rows whose input is unchanged:
// their bodies do not run and nothing appears or disappears; a row whose input changed is made again and
// keeps its identity's state. Rows made without an input are all made again.
TEST_F(LazyListTest, RowsWithAnUnchangedInputAreKeptWhenTheOwnerDeclaresThemAgain) {
    struct Case {
        const char* what;
        bool withInputs;
        std::function<void(std::vector<std::string>&)> edit;
        std::vector<size_t> rebuilt;  // indexes whose bodies ran again
    };
    // Indexes 0 to 19, the whole window at the top, for the cases in which every built row's body
    // must run again.
    const std::vector<size_t> window = [] {
        std::vector<size_t> all;
        for (size_t index = 0; index < 20; ++index) all.push_back(index);
        return all;
    }();
    // Inputs are compared index by index. An insert at the top gives index 0 "new" and index 5
    // "r4", so no built row finds its old input, while a change at index 45 or a shorter list
    // leaves the inputs of 0-19 as they were.
    const Case cases[] = {
        {"the same rows", true, [](std::vector<std::string>&) {}, {}},
        {"one built row changed", true, [](std::vector<std::string>& names) { names[5] = "changed"; }, {5}},
        {"two built rows changed", true,
         [](std::vector<std::string>& names) {
             names[0] = "first";
             names[19] = "last";
         },
         {0, 19}},
        {"a row past the window changed", true, [](std::vector<std::string>& names) { names[45] = "far"; }, {}},
        {"a row inserted at the top: every built row's input moved", true,
         [](std::vector<std::string>& names) { names.insert(names.begin(), "new"); }, window},
        {"the last rows removed", true, [](std::vector<std::string>& names) { names.resize(50); }, {}},
        {"no inputs: every built row is made again", false, [](std::vector<std::string>&) {}, window},
    };
    for (const Case& c : cases) {
        auto names = std::make_shared<std::vector<std::string>>(numbered(100));
        std::map<size_t, int> bodies;
        auto log = makeLog();
        std::optional<StateRef<int>> generation;
        Host host(parent([&](BuildContext& ctx) {
                      generation = ctx.state<int>("generation", 0);
                      // Each build takes its own copy of the names. The makers of an earlier
                      // declaration go on reading the rows they were declared with, even after the
                      // test edits the shared names.
                      const auto rows = std::make_shared<const std::vector<std::string>>(*names);
                      auto row = [rows, &bodies, log](size_t index) {
                          const std::string name = (*rows)[index];
                          return child([name, index, &bodies](BuildContext& inner) {
                                     // Counted by index, so the map shows which rows ran and
                                     // whether one ran twice.
                                     ++bodies[index];
                                     auto count = inner.state<int>("count", 0);
                                     return button(name + " " + std::to_string(count.get()),
                                                   [count] { count.set(count.get() + 1); })
                                         .accessibilityIdentifier("row" + std::to_string(index));
                                 })
                              .onAppear(logs(log, "appear " + std::to_string(index)))
                              .onDisappear(logs(log, "disappear " + std::to_string(index)));
                      };
                      // Without a function for inputs there is nothing to compare, so a new
                      // declaration makes every built row again.
                      if (!c.withInputs) return list(lazyForEachIndex(rows->size(), std::move(row)));
                      return list(lazyForEachIndex(rows->size(), std::move(row),
                                                   [rows](size_t index) { return AnyValue((*rows)[index]); }));
                  }),
                  phone());
        Driver driver(host, clock);
        driver.settle();
        // Gives row 5 a count of 2, the state that has to survive the republish, whether the row
        // is kept or made again.
        driver.tap(driver.find("row5"));
        driver.tap(driver.find("row5"));
        // Drops what the first build and the taps recorded, so what follows is the work of the
        // republish alone.
        bodies.clear();
        log->clear();

        c.edit(*names);
        generation->set(1);
        driver.settle();

        std::vector<size_t> ran;
        // A std::map iterates in ascending order, so `ran` can be compared with the ascending
        // lists in the cases.
        for (const auto& [index, count] : bodies) {
            EXPECT_EQ(count, 1) << c.what << " row " << index;
            ran.push_back(index);
        }
        EXPECT_EQ(ran, c.rebuilt) << c.what;
        // Holds for rows made again as well: their identity stays, so a new body is neither a
        // departure nor an arrival.
        EXPECT_TRUE(log->empty()) << c.what << ": " << (log->empty() ? "" : log->front());
        for (size_t index = 0; index < 20; ++index) {
            const std::string shown = driver.text(driver.find("row" + std::to_string(index)));
            // State belongs to the index here, as the rows have no explicit id. After the insert
            // at the top, row 5 shows "r4 2": the name moved down by one and the count stayed.
            EXPECT_EQ(shown, (*names)[index] + (index == 5 ? " 2" : " 0")) << c.what << " row " << index;
        }
        // 40 rows down, the visible rows are 40-49, so row 45 is built even when 50 rows are left.
        // It must come from the new declaration: the edited case expects "far", not "r45".
        driver.scroll(driver.findAll(ElementKind::list).front(), 44.0 * 40);
        EXPECT_EQ(driver.text(driver.find("row45")), (*names)[45] + " 0") << c.what << ": a row that scrolls in";
    }
}

// A republish lets go of what it replaced (the rows declared before and the inputs of the rows made from
// them, and through them a long list's old records) in a later turn of the main queue, after its render.
TEST_F(LazyListTest, WhatARepublishReplacedIsLetGoOfAfterItsRender) {
    using Rows = std::shared_ptr<const std::vector<std::string>>;
    // Compares the text the two inputs point at, not their pointers, so rows of two separate
    // vectors can be equal. Each input also holds its whole vector alive, which is what lets the
    // test see whether an old input is still kept somewhere.
    struct RowInput {
        Rows rows;
        size_t index = 0;
        bool operator==(const RowInput& other) const { return (*rows)[index] == (*other.rows)[other.index]; }
    };
    for (const bool withInputs : {true, false}) {
        Rows rows = std::make_shared<const std::vector<std::string>>(numbered(100));
        std::optional<StateRef<int>> generation;
        Host host(parent([&](BuildContext& ctx) {
                      generation = ctx.state<int>("generation", 0);
                      // Each declaration holds the vector it was built from, so the old vector
                      // lives as long as the old maker or an old input does.
                      auto row = [shown = rows](size_t index) { return text((*shown)[index]); };
                      if (!withInputs) return list(lazyForEachIndex(rows->size(), std::move(row)));
                      return list(lazyForEachIndex(rows->size(), std::move(row), [shown = rows](size_t index) {
                          return AnyValue(RowInput{shown, index});
                      }));
                  }),
                  phone());
        Driver driver(host, clock);
        driver.settle();
        // Watches the old vector without keeping it alive. Once `rows` is reassigned below, the
        // test has no owning reference of its own, and whatever still holds the vector is in the
        // host or queued for release.
        const std::weak_ptr<const std::vector<std::string>> old = rows;
        auto next = numbered(100);
        // With inputs, row 3 alone is made again and the other built rows are kept. Their old
        // inputs point at the old vector too, so it can expire only if the kept rows also give
        // theirs up.
        next[3] = "changed";
        rows = std::make_shared<const std::vector<std::string>>(std::move(next));
        generation->set(1);
        // A single render, with no settle, leaves the moment before the queue's next turn open to
        // inspection.
        host.render();
        EXPECT_EQ(builtRows(host, driver)[3], "changed") << withInputs;
        EXPECT_FALSE(old.expired()) << withInputs << ": let go of inside the render";
        // Runs the later turn, after which nothing may hold the old vector any more.
        dispatch::MainQueue::drain();
        EXPECT_TRUE(old.expired()) << withInputs << ": still held after the next turn";
    }
}

TEST_F(LazyListTest, ScrollingBuildsOnlyTheRowsThatCameIn) {
    std::map<size_t, int> bodies;
    Host host(list(lazyForEachIndex(1000,
                                    [&](size_t index) {
                                        return child([&bodies, index](BuildContext&) {
                                            ++bodies[index];
                                            return text("row " + std::to_string(index));
                                        });
                                    })),
              phone());
    Driver driver(host, clock);
    driver.settle();
    // The map gains an entry when a row's body first runs, so its size is the number of different
    // rows built so far.
    EXPECT_EQ(bodies.size(), 20u);
    driver.scroll(driver.findAll(ElementKind::list).front(), 440);
    // The window moves from 0-19 to 5-24, which adds rows 20-24. Rows 0-4 have left but still
    // count, and a count of 1 for rows 5-19 shows that staying in the window doesn't run a body
    // again.
    EXPECT_EQ(bodies.size(), 25u);
    for (const auto& [index, count] : bodies) EXPECT_EQ(count, 1) << index;
}

// A list of tall rows builds the rows its viewport shows and one viewport of overscan at the rows' measured
// length: each row's body runs once, each row appears once, and scrolling moves by measured rows.
TEST_F(LazyListTest, TheWindowIsCutAtTheRowsMeasuredLength) {
    struct Case {
        const char* what;
        double rowLength;
        bool inList;
        bool header;           // a 40-point row before them
        size_t built;          // rows of a 440-point viewport at the top
        const char* scrolled;  // the window 100 rows down
    };
    // Built rows are twice those that show: 440 / 88 = 5 gives 10, and 440 / 20 = 22 gives 44 in
    // the stack. In a list a 20-point row takes 44 points, so 10 show and 20 are built. After 100
    // rows, the 88-point rows show 100-104 with five of overscan, two before and three after:
    // 98-107. The stack shows 100-121 with eleven on either side: 89-132.
    const Case cases[] = {
        {"rows of 88 points: 5 shown and 5 of overscan", 88, true, false, 10, "List rows 98-107 of 1000 built"},
        {"rows of 20 points in a list take its least row height", 20, true, false, 20,
         "List rows 95-114 of 1000 built"},
        {"rows of 20 points in a lazy stack", 20, false, false, 44, "LazyVStack rows 89-132 of 1000 built"},
        {"a short first row measures the rows it shows before the overscan is cut", 88, true, true, 11, nullptr},
    };
    for (const Case& c : cases) {
        std::map<size_t, int> bodies;
        auto log = makeLog();
        auto rows = lazyForEachIndex(1000, [&bodies, log, length = c.rowLength](size_t index) {
            // The frame sits inside the component's body, so the length can't be read from the
            // declared row and is known only once the body has run.
            return child([&bodies, index, length](BuildContext&) {
                       ++bodies[index];
                       return text("row " + std::to_string(index)).frame({.height = length});
                   })
                .onAppear(logs(log, "+" + std::to_string(index)));
        });
        // One branch of the conditional is evaluated, so `rows` is moved from once. The header row
        // has no counter and isn't part of c.built.
        Element content = !c.inList ? scrollView({}, lazyVStack({}, std::move(rows)))
                          : c.header  ? list(section(std::nullopt, {text("head").frame({.height = 40})}), std::move(rows))
                                      : list(std::move(rows));
        Host host(std::move(content), phone());
        Driver driver(host, clock);
        driver.settle();
        // Cutting 88-point rows as if they were 44 long would build 20 of them. The exact count
        // shows that no larger window was built first and then cut down.
        EXPECT_EQ(bodies.size(), c.built) << c.what;
        EXPECT_EQ(log->size(), c.built) << c.what << ": each row appears once";
        for (const auto& [index, count] : bodies) EXPECT_EQ(count, 1) << c.what << " row " << index;
        if (c.scrolled == nullptr) continue;
        // A lazy stack doesn't scroll by itself: the scroll view around it takes the offset,
        // although the dump reports the range on the stack's own line.
        const ElementKind scrolls = c.inList ? ElementKind::list : ElementKind::scrollView;
        // The offset of row 100, taking 44 points a row in a list where the row itself is shorter.
        driver.scroll(driver.findAll(scrolls).front(), std::max(c.rowLength, c.inList ? 44.0 : 0.0) * 100);
        EXPECT_THAT(driver.dump(), HasSubstr(c.scrolled)) << c.what;
    }
}

TEST_F(LazyListTest, ALazyStackIsLazyAsAScrollViewsContentOnly) {
    const auto rows = [] {
        return lazyForEachIndex(200, [](size_t index) { return text("item " + std::to_string(index)); });
    };
    Host scrolled(scrollView({}, lazyVStack({}, rows())), phone());
    Driver inScroll(scrolled, clock);
    inScroll.settle();
    EXPECT_EQ(inScroll.findAll(ElementKind::text).size(), 20u);
    EXPECT_THAT(inScroll.dump(), HasSubstr("LazyVStack rows 0-19 of 200 built"));
    inScroll.scroll(inScroll.findAll(ElementKind::scrollView).front(), 4400);
    // 4400 / 44 puts row 100 at the top of the viewport, and five rows of overscan before it make
    // item 95 the first one built.
    EXPECT_EQ(inScroll.text(inScroll.findAll(ElementKind::text).front()), "item 95");

    // The same viewport and rows, but with no scroll view around the stack there is no offset to
    // cut a window by, so all 200 are built.
    Host plain(vstack({}, lazyVStack({}, rows())), phone());
    Driver notInScroll(plain, clock);
    notInScroll.settle();
    EXPECT_EQ(notInScroll.findAll(ElementKind::text).size(), 200u);
}

TEST_F(LazyListTest, OnlyBuiltRowsAskForTheirImagesAndAnAnswerTouchesOnlyItsElement) {
    auto loader = std::make_shared<ui::FakeImageLoader>();
    Environment environment = phone();
    environment.imageLoader = loader;
    // Counts runs of the list's owner; an image's answer must not cause one.
    int bodies = 0;
    const auto url = [](size_t index) { return "https://img.example.com/" + std::to_string(index) + ".png"; };
    Host host(parent([&](BuildContext&) {
                  ++bodies;
                  return list(lazyForEachIndex(
                      5000, [url](size_t index) { return remoteImage(url(index)).accessibilityIdentifier("icon"); }));
              }),
              environment);
    int observed = 0;
    host.setRenderObserver([&] { ++observed; });
    Driver driver(host, clock);
    driver.settle();
    // One request for each built row, as every URL differs; the other 4980 rows ask for nothing.
    EXPECT_EQ(loader->requests().size(), 20u);
    // One character for each built icon, in row order: L for loaded, a dot for any other phase.
    const auto phases = [&] {
        std::string shown;
        for (const ElementHandle& icon : driver.findAll("icon")) {
            shown += icon.element().spec<ImageSpec>().remote->phase == RemoteImageSpec::Phase::loaded ? "L" : ".";
        }
        return shown;
    };
    const int bodiesBefore = bodies, observedBefore = observed;
    // The element's address, compared again after the answer: a rebuilt row would be a different
    // element.
    const Element* rowThree = &driver.findAll("icon")[3].element();
    loader->resolve(url(3), ui::Image::system("person"));
    // The answer's effect is checked after the queue has run, with no settle or render that could
    // hide a needed rebuild.
    dispatch::MainQueue::drain();
    EXPECT_EQ(phases(), "...L................");
    EXPECT_EQ(&driver.findAll("icon")[3].element(), rowThree) << "the answer lands in the element that asked";
    EXPECT_EQ(bodies, bodiesBefore) << "no body runs for an answer";
    EXPECT_EQ(observed, observedBefore) << "no render, so nothing walks the tree";
    EXPECT_FALSE(host.isDirty());

    // Rows 20-24 come in and add five requests to the first twenty; rows 5-19 stay and don't ask
    // again.
    driver.scroll(driver.findAll(ElementKind::list).front(), 440);
    EXPECT_EQ(loader->requests().size(), 25u) << "rows that scroll in ask; rows that left cancelled theirs";
}

// Rows of one image URL share one load and its image: one request a URL, one answer loads every row of it,
// a row that comes in while the image is held shows it at once, and once every row of a URL has left, its
// load is let go of (a row of it that comes back loads it again).
TEST_F(LazyListTest, RowsOfOneImageURLShareOneLoadAndOneImage) {
    auto loader = std::make_shared<ui::FakeImageLoader>();
    Environment environment = phone();
    environment.imageLoader = loader;
    // rows 0-29 alternate a and b, the rest show c
    const auto url = [](size_t index) {
        return "https://img.example.com/" + std::string(index >= 30 ? "c" : index % 2 ? "b" : "a") + ".png";
    };
    Host host(list(lazyForEachIndex(
                  1000, [url](size_t index) { return remoteImage(url(index)).accessibilityIdentifier("icon"); })),
              environment);
    Driver driver(host, clock);
    driver.settle();
    const auto requested = [&] {
        std::vector<std::string> urls;
        for (const auto& request : loader->requests()) urls.push_back(request.url.substr(24, 1));
        return urls;
    };
    const auto phases = [&] {
        std::string shown;
        for (const ElementHandle& icon : driver.findAll("icon")) {
            shown += icon.element().spec<ImageSpec>().remote->phase == RemoteImageSpec::Phase::loaded ? "L" : ".";
        }
        return shown;
    };
    // Twenty rows are built but they name just two URLs, asked for in the order the rows come: row
    // 0 shows a, row 1 shows b.
    EXPECT_EQ(requested(), (std::vector<std::string>{"a", "b"}));
    // Answers a alone. b stays pending for the rest of the test, so the odd rows go on showing a
    // dot.
    loader->resolve(url(0), ui::Image::system("person"));
    dispatch::MainQueue::drain();
    EXPECT_EQ(phases(), "L.L.L.L.L.L.L.L.L.L.");
    // Rows 0 and 2 must hold equal images, not merely both count as loaded.
    EXPECT_EQ(driver.findAll("icon")[2].element().spec<ImageSpec>().image,
              driver.findAll("icon")[0].element().spec<ImageSpec>().image);

    const auto list = [&] { return driver.findAll(ElementKind::list).front(); };
    driver.scroll(list(), 440);  // rows 5-24
    // Row 5 is now first and shows b, so the pattern starts with a dot. Rows 20, 22 and 24 came in
    // after the answer and are loaded without a new request.
    EXPECT_EQ(phases(), ".L.L.L.L.L.L.L.L.L.L") << "the rows that came in show the image at once";
    EXPECT_EQ(requested(), (std::vector<std::string>{"a", "b"}));

    driver.scroll(list(), 4400);  // rows 85-104: every row of a and b left
    // Every row from 30 on shows c, so no built row shows a or b any more, and the new rows
    // together add one request.
    EXPECT_EQ(requested(), (std::vector<std::string>{"a", "b", "c"}));
    driver.scroll(list(), 0);
    // a was loaded before, yet it is asked for again: its image went when its last row left and
    // wasn't kept for later.
    EXPECT_EQ(requested(), (std::vector<std::string>{"a", "b", "c", "a", "b"}));
    // Neither of the new requests has been answered, so all twenty rows are back to waiting.
    EXPECT_EQ(phases(), "....................");
}

TEST_F(LazyListTest, TheDriverScrollsToWhatItLooksFor) {
    KeyedList model(numbered(300));
    Host host(model.root(), phone());
    Driver driver(host, clock);
    driver.settle();
    // r250 is far below the first window, so it can be found only by scrolling until its row is
    // built.
    EXPECT_EQ(driver.text(driver.findText("r250")), "r250");
    EXPECT_THAT(driver.dump(), HasSubstr("of 300 built"));
    // The search moves the window and doesn't widen it: no more than twenty rows are built once it
    // ends.
    EXPECT_LE(driver.findAll(ElementKind::text).size(), 20u);

    // A known offset that is neither the top nor the bottom, so the check below can tell a
    // restored position from one where the search stopped.
    driver.scroll(driver.findAll(ElementKind::list).front(), 440);
    // The names end at r299, so the search has to give up, and it does so by throwing.
    EXPECT_THROW(driver.findText("r300"), std::logic_error);
    EXPECT_EQ(builtRows(host, driver), range(5, 25)) << "a failed search leaves the list where it was";
    // The root is the owner component rather than the list, and scrolling something that doesn't
    // scroll throws instead of being ignored.
    EXPECT_THROW(driver.scroll(driver.root(), 10), std::logic_error);
}

}  // namespace
}  // namespace platform::declarative::testing
