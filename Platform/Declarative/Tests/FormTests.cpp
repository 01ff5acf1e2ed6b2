/*
 * Drives form and list controls through a Driver and checks both what is shown and what is stored:
 * toggles, a picker, context menus and expandable outline rows. A control writes through its
 * Binding, the write makes the reading body build again, and the test then reads the new texts.
 * The fixture gives each test a temporary folder for its defaults file, so stored values do not
 * pass from one test to another.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace platform::declarative::testing {
namespace {

// Adds a folder of its own to the base fixture. The base is set up first and torn down last, so
// the folder exists only while the base is ready.
class FormTest : public DeclarativeTest {
protected:
    void SetUp() override {
        DeclarativeTest::SetUp();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable
        // string and folder_ is assigned only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "FormTest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        DeclarativeTest::TearDown();
    }
    // Makes a new object on the same file path at each call, so a test can check a write through
    // an instance other than the one its toggle is bound to.
    std::shared_ptr<foundation::UserDefaults> defaults() const {
        return std::make_shared<foundation::UserDefaults>(folder_ / "UserDefaults.json");
    }

    std::filesystem::path folder_;
};

// The console's switch: it writes the default, and what its screen shows follows the stored value.
Element logCollection(std::shared_ptr<foundation::UserDefaults> defaults) {
    // The body reads the value through the same binding that the toggle writes, so "Logs" can
    // appear or go without any state slot in this component.
    return parent([defaults](BuildContext& ctx) {
        Binding<bool> enabled = ctx.bindUserDefault(defaults, "isLogCollectionEnabled", false);
        return vstack({}, toggle(text("Log Collection"), enabled).accessibilityIdentifier("switch"),
                      enabled.get() ? text("Logs") : empty());
    });
}

TEST_F(FormTest, AToggleBoundToAUserDefaultWritesItAndRebuildsItsReader) {
    // The field before is how the stored value must read as a bool; the tap is then expected to
    // leave its opposite.
    struct Case {
        const char* what;
        std::optional<foundation::JSON> stored;
        bool before;
    };
    const Case cases[] = {
        {"missing: the default value", std::nullopt, false},
        {"stored true", foundation::JSON(true), true},
        {"stored as text", foundation::JSON("YES"), true},
    };
    for (const Case& c : cases) {
        auto store = defaults();
        // The cases share one file within the test, so the value left by the last tap has to go
        // before the "missing" state can be tested.
        store->remove("isLogCollectionEnabled");
        if (c.stored) {
            store->set("isLogCollectionEnabled", *c.stored);
        }
        Host host(logCollection(store));
        Driver driver(host, clock);
        driver.settle();
        EXPECT_EQ(driver.findIfAny("switch").has_value(), true) << c.what;
        // The toggle's label counts as a text too: off gives 1, on gives 2 because "Logs" joins
        // it.
        EXPECT_EQ(driver.findAll(ElementKind::text).size(), c.before ? 2u : 1u) << c.what;

        driver.tap(driver.find("switch"));  // no drain: the tap renders

        // Read through a fresh instance: for the stored "YES", which reads as true, the tap must
        // have written false.
        EXPECT_EQ(defaults()->boolForKey("isLogCollectionEnabled"), !c.before) << c.what;
        EXPECT_EQ(driver.findAll(ElementKind::text).size(), c.before ? 1u : 2u) << c.what;
    }
}

TEST_F(FormTest, ADisabledToggleLeavesItsBindingAlone) {
    bool on = false;
    // The binding works on the local variable by reference, so on has to be declared before the
    // host that keeps these closures.
    Host host(toggle(text("Wi-Fi"), Binding<bool>([&] { return on; }, [&](bool value) { on = value; }))
                  .accessibilityIdentifier("switch")
                  .disabled(true));
    Driver driver(host, clock);
    driver.settle();
    driver.tap(driver.find("switch"));
    EXPECT_FALSE(on);
}

// Tags here are optional strings, so the empty optional is itself an offered choice, distinct from
// having no matching option.
TEST_F(FormTest, APickerWritesTheChosenTagAndRefusesTagsItDoesNotOffer) {
    std::optional<StateRef<std::optional<std::string>>> locale;
    Host host(parent([&](BuildContext& ctx) {
        locale = ctx.state<std::optional<std::string>>("locale", std::nullopt);
        using Option = std::pair<std::optional<std::string>, Element>;
        return form(section(text("Settings"), {picker<std::optional<std::string>>(
                                                   "Locale", locale->binding(),
                                                   {Option{std::nullopt, text("Default")},
                                                    Option{"en", text("English")}, Option{"fr", text("French")}})
                                                   .accessibilityIdentifier("locale"),
                                               text(locale->get().value_or("none")).accessibilityIdentifier("shown")}));
    }));
    Driver driver(host, clock);
    driver.settle();

    struct Step {
        const char* what;
        AnyValue tag;
        bool throws;
        const char* shown;
    };
    // The steps build on each other: "fr" is chosen, the empty option resets it to "none", and the
    // two refused tags must leave that as it is. A plain string "en" is refused although English
    // is offered, because the tag's type has to match as well as its value.
    const Step steps[] = {
        {"an offered tag", AnyValue(std::optional<std::string>("fr")), false, "fr"},
        {"the empty option", AnyValue(std::optional<std::string>()), false, "none"},
        {"a tag of another type", AnyValue(std::string("en")), true, "none"},
        {"a tag not offered", AnyValue(std::optional<std::string>("de")), true, "none"},
    };
    for (const Step& step : steps) {
        if (step.throws) {
            EXPECT_THROW(driver.select(driver.find("locale"), step.tag), std::logic_error) << step.what;
        } else {
            driver.select(driver.find("locale"), step.tag);
        }
        EXPECT_EQ(driver.text(driver.find("shown")), step.shown) << step.what;
    }
}

TEST_F(FormTest, AContextMenuListsItsItemsAndRunsTheChosenOne) {
    Log log = makeLog();
    Host host(list(text("first line").contextMenu({button("Copy", logs(log, "copy"))}).accessibilityIdentifier("row"),
                   text("plain").accessibilityIdentifier("plain")));
    Driver driver(host, clock);
    driver.settle();

    // Reading the menu runs nothing. Only the valid choice reaches the log, while an unknown item
    // or a row without a menu throws, so the log ends with exactly one "copy".
    EXPECT_EQ(driver.contextMenu(driver.find("row")), std::vector<std::string>{"Copy"});
    driver.chooseFromContextMenu(driver.find("row"), "Copy");
    EXPECT_THROW(driver.chooseFromContextMenu(driver.find("row"), "Paste"), std::logic_error);
    EXPECT_THROW(driver.contextMenu(driver.find("plain")), std::logic_error);
    EXPECT_EQ(*log, std::vector<std::string>{"copy"});
}

struct TaskNode {
    std::string name;
    std::vector<TaskNode> children;
};

TEST_F(FormTest, OutlineRowsStartCollapsedAndBuildTheirChildrenOnlyWhenExpanded) {
    Log log = makeLog();
    // Three levels deep, so that expanding "boot" can show "download" while "manifest" remains
    // unbuilt.
    const std::vector<TaskNode> tasks{{"boot", {{"download", {{"manifest", {}}}}, {"promote", {}}}}, {"idle", {}}};
    std::optional<StateRef<int>> generation;
    Host host(parent([&](BuildContext& ctx) {
        generation = ctx.state<int>("generation", 0);
        return list(outlineRows(
            tasks, [](const TaskNode& node) { return node.name; },
            [](const TaskNode& node) -> const std::vector<TaskNode>& { return node.children; },
            [log](const TaskNode& node) {
                // The appear log shows which rows were really mounted, not just which texts are
                // found.
                return text(node.name).accessibilityIdentifier(node.name).onAppear(logs(log, "appear " + node.name));
            }));
    }));
    Driver driver(host, clock);
    driver.settle();
    auto shown = [&] {
        std::vector<std::string> names;
        for (const ElementHandle& row : driver.findAll(ElementKind::text)) {
            names.push_back(driver.text(row));
        }
        return names;
    };

    EXPECT_EQ(shown(), (std::vector<std::string>{"boot", "idle"}));
    // Drops the entries of the two top rows, so the next check sees only what the expansion
    // mounted.
    log->clear();
    driver.expand(driver.find("boot"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"boot", "download", "promote", "idle"}));
    EXPECT_EQ(*log, (std::vector<std::string>{"appear download", "appear promote"}));
    // Forces the list to build again from its owner; the expansion of "boot" must not depend on
    // the row values made in the last build.
    generation->set(1);
    driver.settle();
    EXPECT_EQ(shown(), (std::vector<std::string>{"boot", "download", "promote", "idle"}));  // kept across rebuilds
    driver.expand(driver.find("download"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"boot", "download", "manifest", "promote", "idle"}));
    // Collapsing the outer row takes the whole subtree away, including the "manifest" row opened
    // under "download".
    driver.expand(driver.find("boot"), false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"boot", "idle"}));
}

}  // namespace
}  // namespace platform::declarative::testing
