/*
 * Exercises user input and the reading of rendered trees through the Driver: swipe actions, typing
 * and submitting, search, remote images and accessibility. The tests render a Host, wrap it in a
 * Driver with the fixture's clock, act on elements they find, and compare logs, state or specs.
 * Some keep StateRef values taken from inside a body, which are filled only once that body has
 * run. Image answers come from a fake loader when the test resolves them.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/State.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/UI/Testing/FakeImageLoader.h"

#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

using Edge = HorizontalEdge;

// The title serves as label, log entry and identifier, so a test can look up an action and
// recognize its run by one string.
Element swipeButton(const std::string& title, const Log& log) {
    return button(title, logs(log, title)).tint(ui::Color::rgb255(0x04, 0x84, 0x4B)).accessibilityIdentifier(title);
}

TEST_F(DeclarativeTest, SwipeActionsAreRevealedPerEdgeAndAFullSwipeRunsTheFirstOnlyWhenAllowed) {
    struct Case {
        const char* name;
        Edge edge;
        std::vector<std::string> revealed;
        // Empty where the edge does not allow a full swipe: the gesture must then run nothing, not
        // fall back to revealing and tapping.
        std::vector<std::string> fullSwipeRuns;
    };
    const std::vector<Case> cases = {
        {"trailing, no full swipe", Edge::trailing, {"Call", "Email"}, {}},
        {"leading, full swipe", Edge::leading, {"Quick"}, {"Quick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log = makeLog();
        Host host(vstack({}, text("Acme")
                                 .accessibilityIdentifier("row")
                                 .swipeActions(Edge::trailing, false, {swipeButton("Call", log), swipeButton("Email", log)})
                                 .swipeActions(Edge::leading, true, {swipeButton("Quick", log)}),
                         text("Plain").accessibilityIdentifier("plain")));
        host.render();
        Driver ui(host, clock);

        std::vector<std::string> titles;
        for (const ElementHandle& action : ui.swipeActions(ui.find("row"), c.edge)) {
            titles.push_back(ui.text(action));
        }
        EXPECT_EQ(titles, c.revealed);
        EXPECT_TRUE(ui.swipeActions(ui.find("plain"), c.edge).empty());
        EXPECT_FALSE(ui.findIfAny(c.revealed.front()).has_value());  // hidden until revealed

        // Only the first action of the edge may run. For the leading edge the log becomes
        // {"Quick"}; for the trailing edge it stays empty.
        ui.fullSwipe(ui.find("row"), c.edge);
        EXPECT_EQ(*log, c.fullSwipeRuns);
        // Without this, the entry of the full swipe would be counted in the tap check below.
        log->clear();
        // Taps the last action, so on the trailing edge "Email" has to run and not "Call".
        ui.tap(ui.swipeActions(ui.find("row"), c.edge).back());
        EXPECT_EQ(*log, std::vector<std::string>{c.revealed.back()});
    }
}

// A field bound to view state that records every write the binding receives.
struct FieldScreen {
    std::shared_ptr<std::vector<std::string>> writes = std::make_shared<std::vector<std::string>>();
    Log log = makeLog();

    Element make(bool disabled = false) const {
        // The body captures copies of the shared handles, not the struct, while the test reads the
        // same logs through its own members.
        return parent([writes = writes, log = log, disabled](BuildContext& ctx) {
            auto value = ctx.state<std::string>("text", "");
            // Wraps the state's getter and setter: each write is logged first and then stored, so
            // the log shows how often the field wrote and not just the final value.
            const Binding<std::string> recorded([value] { return value.get(); },
                                                [value, writes](std::string next) {
                                                    writes->push_back(next);
                                                    value.set(std::move(next));
                                                });
            return vstack({}, textField("Message", recorded)
                                  .accessibilityIdentifier("field")
                                  .autocorrectionDisabled()
                                  .textFieldStyle(TextFieldStyle::roundedBorder),
                          text(value.get()).accessibilityIdentifier("echo"))
                .onSubmit(logs(log, "submit " + value.get()))
                .disabled(disabled);
        });
    }
};

TEST_F(DeclarativeTest, TypingWritesTheBindingOncePerCharacterAndSubmitRunsTheNearestAction) {
    FieldScreen screen;
    Host host(screen.make());
    host.render();
    Driver ui(host, clock);

    ui.type(ui.find("field"), "Né 1");
    // The accented letter is two bytes in UTF-8 but gives a single write, so input is split by
    // character and a half-written letter never reaches the binding.
    EXPECT_EQ(*screen.writes, (std::vector<std::string>{"N", "Né", "Né ", "Né 1"}));
    EXPECT_EQ(ui.text(ui.find("echo")), "Né 1");

    ui.submit(ui.find("field"));
    // The action sits on the stack and not on the field, so submitting looks upward from the field
    // to find it.
    EXPECT_EQ(*screen.log, std::vector<std::string>{"submit Né 1"});

    ui.replaceText(ui.find("echo").parent(), "Hi");  // the field below the given element
    EXPECT_EQ(screen.writes->back(), "Hi");
    // Replacing the text is one write whatever its length: four from typing plus this one makes
    // five.
    EXPECT_EQ(screen.writes->size(), 5u);
    // The echo is a text with no field in or below it, which is an error of the caller and not
    // ignored input.
    EXPECT_THROW(ui.type(ui.find("echo"), "x"), std::logic_error);
}

TEST_F(DeclarativeTest, ADisabledFieldTakesNoInput) {
    FieldScreen screen;
    Host host(screen.make(true));
    host.render();
    Driver ui(host, clock);
    // The disabled flag is set on the surrounding stack and still reaches the field. Typing and
    // replacing are dropped without an exception, unlike typing into an element that has no field.
    ui.type(ui.find("field"), "abc");
    ui.replaceText(ui.find("field"), "abc");
    EXPECT_TRUE(screen.writes->empty());
}

TEST_F(DeclarativeTest, SearchTypesIntoTheSearchFieldOfTheTopLayer) {
    // Held outside the bodies so the test can read and set state directly. sheetTerm stays empty
    // until the sheet's body has run, so it must not be dereferenced before that.
    std::optional<StateRef<bool>> sheet;
    std::optional<StateRef<std::string>> listTerm, sheetTerm;
    Host host(parent([&](BuildContext& ctx) {
        sheet = ctx.state("sheet", false);
        listTerm = ctx.state<std::string>("term", "");
        return text("list")
            .searchable(listTerm->binding(), SearchPlacement::navigationBarDrawerAlways, "Search modules")
            .sheet(sheet->binding(), {}, [&] {
                return child([&](BuildContext& ctx) {
                    // Same key as in the list, but kept by another component, so the two terms are
                    // separate values.
                    sheetTerm = ctx.state<std::string>("term", "");
                    return text("picker").searchable(sheetTerm->binding(), SearchPlacement::automatic, "Find");
                });
            });
    }));
    host.render();
    Driver ui(host, clock);

    ui.search("ab");
    EXPECT_EQ(listTerm->get(), "ab");

    sheet->set(true);
    // Builds the sheet's content, which fills sheetTerm and puts a second search field on top.
    ui.settle();
    ui.search("c");
    EXPECT_EQ(sheetTerm->get(), "c");
    // The list's field is still in the tree below the sheet, yet its term must not change.
    EXPECT_EQ(listTerm->get(), "ab");

    Host bare(text("nothing to search"));
    bare.render();
    EXPECT_THROW(Driver(bare, clock).search("x"), std::logic_error);
}

// Supplies an environment with a fake loader and reads the load phase of the image identified as
// "avatar".
class RemoteImageTest : public DeclarativeTest {
protected:
    // Takes the loader as it is at the time of the call, so a test that swaps the loader must do
    // so before it creates the host.
    Environment environment() const {
        Environment environment;
        environment.imageLoader = loader;
        return environment;
    }
    RemoteImageSpec::Phase phase(const Driver& ui) const {
        // Reads the live spec, so it needs the avatar to be in the tree as a remote image.
        return ui.find("avatar").element().spec<ImageSpec>().remote->phase;
    }

    std::shared_ptr<ui::FakeImageLoader> loader = std::make_shared<ui::FakeImageLoader>();
};

TEST_F(RemoteImageTest, LoadsOnceWhenMountedAndTakesTheAnswerOnTheMainQueue) {
    struct Case {
        const char* name;
        std::optional<ui::Image> answer;
        RemoteImageSpec::Phase phase;
    };
    for (const Case& c : {Case{"loaded", ui::Image::system("person"), RemoteImageSpec::Phase::loaded},
                          Case{"failed", std::nullopt, RemoteImageSpec::Phase::failed}}) {
        SCOPED_TRACE(c.name);
        // A new loader for each case, since the request count below must cover this case alone.
        loader = std::make_shared<ui::FakeImageLoader>();
        std::optional<StateRef<int>> rebuilds;
        Host host(parent([&](BuildContext& ctx) {
                      // Nothing in the tree shows this number; setting it only forces a rebuild
                      // while the image keeps its identity.
                      rebuilds = ctx.state("n", 0);
                      return remoteImage("https://img.example.com/a.png", {.sendsStoredCookies = true}, true,
                                         text("AB"))
                          .accessibilityIdentifier("avatar");
                  }),
                  environment());
        host.render();
        Driver ui(host, clock);
        EXPECT_EQ(phase(ui), RemoteImageSpec::Phase::loading);
        // Rebuilds while the request is still open, which must not send a second one.
        rebuilds->set(1);
        ui.settle();

        loader->resolve("https://img.example.com/a.png", c.answer);
        EXPECT_EQ(phase(ui), RemoteImageSpec::Phase::loading);  // only after a drain
        ui.settle();
        EXPECT_EQ(phase(ui), c.phase);
        rebuilds->set(2);
        ui.settle();
        EXPECT_EQ(phase(ui), c.phase);  // a rebuild keeps the answer and starts nothing
        // One request in spite of two rebuilds. The assertion also guards the index access in the
        // next line.
        ASSERT_EQ(loader->requests().size(), 1u);
        EXPECT_TRUE(loader->requests()[0].options.sendsStoredCookies);
    }
}

TEST_F(RemoteImageTest, ANewAddressStartsAnotherLoadAndALeavingImageIgnoresItsLateAnswer) {
    std::optional<StateRef<std::string>> url;
    Host host(parent([&](BuildContext& ctx) {
                  url = ctx.state<std::string>("url", "https://img.example.com/a.png");
                  return url->get().empty() ? text("none")
                                            : remoteImage(url->get()).accessibilityIdentifier("avatar");
              }),
              environment());
    host.render();
    Driver ui(host, clock);
    url->set("https://img.example.com/b.png");
    ui.settle();
    // The changed address sends a new request although the element and its identifier stay the
    // same.
    ASSERT_EQ(loader->requests().size(), 2u);
    // An answer to the first address arrives after the switch. It must be dropped: the image now
    // waits for the second address and stays in the loading phase.
    loader->resolve("https://img.example.com/a.png", ui::Image::system("old"));
    ui.settle();
    EXPECT_EQ(phase(ui), RemoteImageSpec::Phase::loading);

    // Replaces the image by a text while the second request is open, so its answer finds no image
    // to update.
    url->set("");
    ui.settle();
    loader->resolve("https://img.example.com/b.png", ui::Image::system("late"));
    ui.settle();
    EXPECT_EQ(ui.text(ui.root()), "none");
}

TEST_F(DeclarativeTest, AccessibilityReadsLabelsTraitsAndHiddenBranches) {
    Host host(vstack({}, button("Save", [] {}).accessibilityIdentifier("save"),
                     hstack({}, text("Acme"), text("Boston"))
                         .accessibilityElement(ChildBehavior::combine)
                         .accessibilityAddTraits(ui::AccessibilityTraits::header)
                         .accessibilityIdentifier("row"),
                     vstack({}, text("decor").accessibilityIdentifier("decor")).accessibilityHidden(),
                     image(ui::Image()).accessibilityLabel("downloading").accessibilityIdentifier("state"),
                     button("Sync", [] {}).accessibilityLabel("Refresh").accessibilityIdentifier("sync")));
    host.render();
    Driver ui(host, clock);
    struct Case {
        const char* identifier;
        std::optional<std::string> label;
        ui::AccessibilityTraits traits;
        bool hidden;
    };
    for (const Case& c : {Case{"save", "Save", ui::AccessibilityTraits::button, false},
                          Case{"row", "Acme Boston", ui::AccessibilityTraits::header, false},
                          Case{"decor", "decor", ui::AccessibilityTraits::staticText, true},
                          Case{"state", "downloading", ui::AccessibilityTraits::image, false},
                          Case{"sync", "Refresh", ui::AccessibilityTraits::button, false}}) {
        SCOPED_TRACE(c.identifier);
        const AccessibilityNode node = ui.accessibility(ui.find(c.identifier));
        EXPECT_EQ(node.label, c.label);
        EXPECT_EQ(node.identifier, c.identifier);
        EXPECT_EQ(node.traits, c.traits);
        EXPECT_EQ(node.hidden, c.hidden);
    }
}

TEST_F(DeclarativeTest, AnAttributedTextReadsAsItsJoinedRuns) {
    ui::AttributedString highlighted("Acme ");
    highlighted.append(ui::AttributedString("Corp", {ui::Color::rgb255(0xFF, 0, 0), std::nullopt}));
    Host host(text(highlighted).accessibilityIdentifier("name"));
    host.render();
    Driver ui(host, clock);
    EXPECT_EQ(ui.text(ui.find("name")), "Acme Corp");
    // The search matches the joined string even though it spans two runs, and the element still
    // holds the original runs with their color.
    EXPECT_EQ(ui.findText("Acme Corp").element().spec<TextSpec>().attributed, highlighted);
}

}  // namespace
}  // namespace platform::declarative::testing
