/*
 * Covers how flags are grouped and described for display, then drives the toggle screen through
 * simulated taps on a real manager. A tap on On, Off or Reset goes from the cell to the screen's
 * data source, which sets or removes the override in the manager; the manager logs and saves it,
 * and the table shows the result. The table keeps the sections it was built with until a toggle
 * reloads it, so flags changed elsewhere do not appear at once. Several tests depend on that gap
 * between the two.
 */
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "Venhallow/FeatureFlagDisplay.h"
#include "Venhallow/FeatureToggleTableViewCell.h"
#include "Venhallow/FeatureToggleTableViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace venhallow {
namespace {

namespace ui = platform::ui;
using platform::foundation::JSON;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// b.z is on by default; b.a has a true and an undecided source (AND: undecided, so its default, off);
// a is off by default; B.x is on by default but its only source reads false (OR: off).
const char* kToggleFlags = R"([
  {"name": "b.z", "scope": "Release", "dataSources": [], "defaultValue": true},
  {"name": "b.a", "scope": "Release", "defaultValue": false,
   "dataSources": [{"name": "Tollvar", "keyPath": "gates/a", "value": true}, {"name": "Local", "keyPath": "a"}]},
  {"name": "a", "scope": "DevMode", "dataSources": [], "defaultValue": false},
  {"name": "B.x", "scope": "Release", "defaultValue": true, "dataSourceAlgorithm": "OR",
   "dataSources": [{"name": "Tollvar", "keyPath": "gates/x", "value": false}]},
  {"name": "Hidden", "scope": "Beta", "dataSources": [], "defaultValue": true}
])";

// Two flags with the same name and no dot, so they share a section and a short name. The first is
// on through its source and the second is off by default, which lets a test see whether each row
// shows its own flag.
const char* kTwinFlags = R"([
  {"name": "Twin", "scope": "DevMode", "defaultValue": false,
   "dataSources": [{"name": "Tollvar", "keyPath": "twin", "value": true}]},
  {"name": "Twin", "scope": "Release", "dataSources": [], "defaultValue": false}
])";

// The short name at the start of a row is blue for a flag without an override and red for one with
// it; the text after it is black.
const ui::TextAttributes kBlue{ui::Color::system(ui::SystemColor::blue), std::nullopt};
const ui::TextAttributes kRed{ui::Color::system(ui::SystemColor::red), std::nullopt};
const ui::TextAttributes kBlack{ui::Color::black(), std::nullopt};

// The real manager over a flags document, with the in-memory cache and recording instrumentation, shown
// by the toggle screen at the top of a navigation controller.
class ToggleScreen {
public:
    // The flags are loaded before the screen is made, and settling comes last, so that a test
    // starts with the table already shown.
    explicit ToggleScreen(const std::string& document) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("venhallow-toggle-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "appFlags.json") << document;
        manager->configureFlags((folder_ / "appFlags.json").string(), {"DevMode", "Release"}, cache,
                                instrumentation);
        screen = ui::make<FeatureToggleTableViewController>(manager);
        scope.window()->setRootViewController(ui::make<ui::NavigationController>(screen));
        driver.settle();
    }
    // A test that makes several of these one after another gets the same folder name each time, so
    // the folder is removed before the next one is made.
    ~ToggleScreen() { std::filesystem::remove_all(folder_); }

    std::shared_ptr<ui::TableView> table() { return screen->tableView(); }

    // The visible row whose section is titled `section` and whose text begins with `shortName`.
    std::shared_ptr<FeatureToggleTableViewCell> row(const std::string& section, const std::string& shortName) {
        auto shown = table();
        for (int s = 0; s < shown->numberOfSections(); ++s) {
            if (shown->headerTitle(s) != section) continue;
            for (int r = 0; r < shown->numberOfRows(s); ++r) {
                // The short name is the whole first run of the text, so it is compared for
                // equality. The first match is returned, which means that two flags with the same
                // name have to be fetched by index path instead.
                auto cell = std::dynamic_pointer_cast<FeatureToggleTableViewCell>(shown->cellForRow({s, r}));
                if (cell && cell->textLabel()->attributedText()->runs().at(0).text == shortName) return cell;
            }
        }
        // Throwing ends the test at once, and the dump shows what was on the screen instead.
        throw std::runtime_error("no row " + shortName + " in section " + section + " of\n" + driver.dump());
    }

    std::vector<std::optional<std::string>> sectionTitles() {
        std::vector<std::optional<std::string>> titles;
        for (int s = 0; s < table()->numberOfSections(); ++s) titles.push_back(table()->headerTitle(s));
        return titles;
    }

    // The "name"/"state" of each toggle event so far.
    std::vector<std::string> toggles() const {
        std::vector<std::string> logged;
        for (const auto& event : instrumentation->events()) {
            EXPECT_EQ(event.name, "ToggleFeatureFlag");
            EXPECT_EQ((*event.attributes)["source"], "DeveloperOverride");
            logged.push_back((*event.attributes)["name"].get<std::string>() + "=" +
                             ((*event.attributes)["state"].get<bool>() ? "true" : "false"));
        }
        return logged;
    }

    // Follows the order of the manager's flags, not that of the rows, and has no entry for Hidden,
    // whose scope is not configured.
    std::vector<std::optional<bool>> overrides() const {
        std::vector<std::optional<bool>> found;
        for (const auto& flag : manager->flags()) found.push_back(flag.developerOverride);
        return found;
    }

    // Must stay declared before the driver, which is built from it. Members are destroyed in
    // reverse order, so the scope also outlives the screen and the manager.
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<FeatureFlagManager> manager = std::make_shared<FeatureFlagManager>();
    std::shared_ptr<FeatureToggleTableViewController> screen;

private:
    std::filesystem::path folder_;
};

FeatureFlag flagNamed(std::string name) { return FeatureFlag(std::move(name), "Release", {}, false, {}, {}); }

// Names without a dot go to the section " ", which is there even when it is empty. "a.b.c" gives
// section "a" and short name "b.c", "end." gives an empty short name, and ".lead" gives an empty
// section name, which sorts before " ". Sorting by code point puts "B" before "b".
TEST(FeatureFlagDisplayTest, ShortNamesAndSectionsSplitAtTheFirstDotAndSortByCodePoint) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        std::vector<std::string> sections;  // "<key>: <short names>"
    };
    const Case cases[] = {
        {"no flags", {}, {" :"}},
        {"every name grouped", {"x.b", "x.a"}, {" :", "x: a b"}},
        {"leading dot sorts first", {".lead", "plain"}, {": lead", " : plain"}},
        {"trailing and later dots", {"end.", "a.b.c", "a.a"}, {" :", "a: a b.c", "end: "}},
        {"upper case before lower, equal short names keep list order", {"b.z", "b.a", "a", "B.x", "b.a"},
         {" : a", "B: x", "b: a a z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FeatureFlag> flags;
        for (const auto& name : c.flags) flags.push_back(flagNamed(name));
        std::vector<std::string> sections;
        for (const auto& section : FeatureFlagDataSource::sections(flags)) {
            sections.push_back(section.name + ":");
            for (const auto& flag : section.flags) sections.back() += " " + displayName(flag);
        }
        EXPECT_EQ(sections, c.sections);
    }
}

// The lines after the name form a single black run that begins with a line break; a flag with
// neither override nor sources has no such run. An undecided source is shown as nil.
TEST(FeatureFlagDisplayTest, DescriptionShowsTheOverrideThenEachSourceInBlack) {
    FeatureFlag flag("b.a", "Release", {DataSource("Tollvar", "a", true), DataSource("Local", "a", std::nullopt)},
                     false, std::nullopt, std::nullopt);
    EXPECT_THAT(attributedDescription(flag).runs(),
                ElementsAre(ui::AttributedRun{"a", kBlue}, ui::AttributedRun{"\nTollvar: true\nLocal: nil", kBlack}));
    flag.developerOverride = false;
    EXPECT_THAT(attributedDescription(flag).runs(),
                ElementsAre(ui::AttributedRun{"a", kRed},
                            ui::AttributedRun{"\nOverride to false\nTollvar: true\nLocal: nil", kBlack}));
    EXPECT_THAT(attributedDescription(flagNamed("plain")).runs(), ElementsAre(ui::AttributedRun{"plain", kBlue}));
}

TEST(FeatureToggleScreenTest, ListsFlagsBySectionWithTheirValuesAndReadsAsAFlagList) {
    ToggleScreen app(kToggleFlags);
    EXPECT_THAT(app.sectionTitles(), ElementsAre(" ", "B", "b"));
    // The whole tree is compared as text, so a change to any row, colour or selected segment shows
    // up here. Reset is not selected in any row: the control shows the value in force.
    EXPECT_EQ(app.driver.dump(), R"(Window 390x844
  NavigationController > top: FeatureToggleTableViewController
    NavigationBar @0,47 390x44
    TableView grouped
      Label "Shows the current values of each flag\nOverride the value by tapping On or Off\nReset to real value by tapping Reset" @0,0 300x100
      section " "
        FeatureToggleTableViewCell
          Label "a" blue
          SegmentedControl "On" "Off" "Reset" selected "Off"
      section "B"
        FeatureToggleTableViewCell
          Label "x" blue + "\nTollvar: false" #000000
          SegmentedControl "On" "Off" "Reset" selected "Off"
      section "b"
        FeatureToggleTableViewCell
          Label "a" blue + "\nTollvar: true\nLocal: nil" #000000
          SegmentedControl "On" "Off" "Reset" selected "Off"
        FeatureToggleTableViewCell
          Label "z" blue
          SegmentedControl "On" "Off" "Reset" selected "On"
)");
    auto label = app.row("b", "a")->textLabel();
    EXPECT_EQ(label->numberOfLines, 20);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth);
    EXPECT_EQ(app.screen->navigationItem().rightBarButtonItems.size(), 0u);
    EXPECT_EQ(app.screen->title(), std::nullopt);
}

TEST(FeatureToggleScreenTest, OnOffAndResetForceTheFlagAndTheManagerLogsEachToggle) {
    ToggleScreen app(kToggleFlags);
    // One tap and the state it must leave. The shown segment can differ from the tapped one: after
    // Reset (2) the control goes to On (0), because b.z is on by default. The steps build on each
    // other, so their order matters.
    struct Step {
        int segment;
        std::optional<bool> override;
        const char* event;
        std::vector<ui::AttributedRun> runs;
        int shownSegment;
    };
    const Step steps[] = {
        {0, true, "b.z=true", {{"z", kRed}, {"\nOverride to true", kBlack}}, 0},  // on already: forced all the same
        {1, false, "b.z=false", {{"z", kRed}, {"\nOverride to false", kBlack}}, 1},
        {2, std::nullopt, "b.z=true", {{"z", kBlue}}, 0},
        {2, std::nullopt, "b.z=true", {{"z", kBlue}}, 0},  // no force to remove: stays without one
    };
    auto cell = app.row("b", "z");
    std::vector<std::string> events;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.segment);
        app.driver.select(*app.row("b", "z")->toggleSwitch, step.segment);
        events.push_back(step.event);
        EXPECT_EQ(app.toggles(), events);
        // b.z is first in the document, and so in the manager, although its row is the last on the
        // screen.
        EXPECT_EQ(app.manager->flags().at(0).developerOverride, step.override);
        // Reads the cache as well, because an override that was not saved would be lost at the
        // next start.
        EXPECT_EQ(decodeFeatureFlag(app.cache->entries()["b.z"])->developerOverride, step.override);
        auto shown = app.row("b", "z");
        EXPECT_EQ(shown, cell);  // the row reloaded in its own cell
        EXPECT_EQ(shown->textLabel()->attributedText()->runs(), step.runs);
        EXPECT_EQ(shown->toggleSwitch->selectedSegmentIndex(), step.shownSegment);
    }
    EXPECT_EQ(app.manager->value("b.z"), true);
    EXPECT_THAT(app.overrides(), ElementsAre(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

// An override is set by name, so a tap on either row changes both flags and logs two events. After
// Reset each flag goes back to its own value, which is why the last two events differ: true for
// the one with the source, false for the other.
TEST(FeatureToggleScreenTest, TwoFlagsOfOneNameBothTakeTheForceAndEachRowShowsItsOwnRecord) {
    ToggleScreen app(kTwinFlags);
    auto table = app.table();
    ASSERT_EQ(table->numberOfRows(0), 2);
    auto first = std::static_pointer_cast<FeatureToggleTableViewCell>(table->cellForRow({0, 0}));
    auto second = std::static_pointer_cast<FeatureToggleTableViewCell>(table->cellForRow({0, 1}));

    app.driver.select(*second->toggleSwitch, 1);
    EXPECT_THAT(app.overrides(), ElementsAre(false, false));
    EXPECT_EQ(app.toggles(), (std::vector<std::string>{"Twin=false", "Twin=false"}));
    EXPECT_EQ(second->textLabel()->attributedText()->runs(),
              (std::vector<ui::AttributedRun>{{"Twin", kRed}, {"\nOverride to false", kBlack}}));

    app.driver.select(*first->toggleSwitch, 2);
    EXPECT_THAT(app.overrides(), ElementsAre(std::nullopt, std::nullopt));
    EXPECT_EQ(first->textLabel()->attributedText()->runs(),
              (std::vector<ui::AttributedRun>{{"Twin", kBlue}, {"\nTollvar: true", kBlack}}));
    EXPECT_EQ(first->toggleSwitch->selectedSegmentIndex(), 0);  // its own source decides: on
    EXPECT_EQ(app.toggles(), (std::vector<std::string>{"Twin=false", "Twin=false", "Twin=true", "Twin=false"}));
}

// The flags are replaced while the table still shows the old sections, where b.z is row 1 of
// section "b". In the second case b.b joins, so row 1 is now b.b and b.z moves to row 2; the event
// must still name b.z, the flag that was tapped. In the first case the flag no longer exists, so
// nothing is set or logged, but the table is still brought up to date.
TEST(FeatureToggleScreenTest, ToggleAfterTheFlagsChangedReloadsEverythingFromOneBuild) {
    struct Case {
        const char* name;
        std::vector<std::string> flagsMeanwhile;
        std::vector<std::string> toggles;
        std::vector<std::optional<std::string>> sections;
        const char* rowAfter;  // "<section>/<short name>" of a row that must show the force, if any
    };
    const Case cases[] = {
        {"the tapped flag is gone", {"a", "c.d"}, {}, {" ", "c"}, nullptr},
        {"another flag joined its section", {"b.z", "b.b", "b.a", "a", "B.x"}, {"b.z=true"}, {" ", "B", "b"},
         "b/z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToggleScreen app(kToggleFlags);
        auto tapped = app.row("b", "z");
        std::vector<FeatureFlag> replaced;
        for (const auto& name : c.flagsMeanwhile) replaced.push_back(flagNamed(name));
        app.manager->setFlags(replaced);
        EXPECT_THAT(app.sectionTitles(), ElementsAre(" ", "B", "b"));  // shown as built before

        app.driver.select(*tapped->toggleSwitch, 0);
        EXPECT_EQ(app.toggles(), c.toggles);
        EXPECT_EQ(app.sectionTitles(), c.sections);
        auto table = app.table();
        for (int s = 0; s < table->numberOfSections(); ++s) {
            for (int r = 0; r < table->numberOfRows(s); ++r) {
                auto cell = std::static_pointer_cast<FeatureToggleTableViewCell>(table->cellForRow({s, r}));
                ASSERT_NE(cell, nullptr);
                // A cell has to carry the position it stands at after the reload, not the one from
                // the earlier build.
                EXPECT_EQ(cell->index, (ui::IndexPath{s, r}));
                // Builds the sections again from the manager's flags, so each row is compared with
                // the current state; at() throws if the table has a row that these sections lack.
                const FeatureFlag flag = FeatureFlagDataSource::sections(app.manager->flags()).at(s).flags.at(r);
                EXPECT_EQ(*cell->textLabel()->attributedText(), attributedDescription(flag));
            }
        }
        if (c.rowAfter) {
            const std::string where = c.rowAfter;
            auto row = app.row(where.substr(0, where.find('/')), where.substr(where.find('/') + 1));
            EXPECT_EQ(row->textLabel()->attributedText()->runs().at(0).attributes, kRed);
        }
    }
}

TEST(FeatureToggleScreenTest, IndexPathOutsideTheFlagsSetsNothingAndWithoutTheScreenTheManagerStillChanges) {
    ToggleScreen app(kToggleFlags);
    auto dataSource = app.screen->featureFlagDataSource();
    // The screen has three sections and the first has one row, so these are a section past the
    // end, a row past the end and a negative section.
    for (ui::IndexPath outside : {ui::IndexPath{3, 0}, ui::IndexPath{0, 1}, ui::IndexPath{-1, 0}}) {
        dataSource->toggleValueChanged(true, outside);
    }
    EXPECT_TRUE(app.toggles().empty());
    EXPECT_THAT(app.overrides(), ElementsAre(std::nullopt, std::nullopt, std::nullopt, std::nullopt));

    // The cell must be fetched while the screen is still up; holding it here keeps it alive after
    // the table is gone.
    auto cell = app.row("B", "x");
    app.scope.window()->setRootViewController(nullptr);
    app.driver.settle();
    app.screen.reset();  // the screen, its table and its data source go
    // The test's own reference keeps the data source alive without its screen. {1, 0} is B.x,
    // which its source holds off, so reading true afterwards proves that the override was set.
    dataSource->toggleValueChanged(true, {1, 0});
    EXPECT_EQ(app.manager->value("B.x"), true);  // no table to reload: the manager changed all the same
    dataSource.reset();
    cell->toggleSwitch->setSelectedSegmentIndex(1);
    // Called directly because no window is left to tap in. Had it reached the manager, B.x would
    // be forced off and a second event logged.
    cell->valueChanged();  // its delegate is gone: nothing happens
    EXPECT_EQ(app.manager->value("B.x"), true);
    EXPECT_EQ(app.toggles(), (std::vector<std::string>{"B.x=true"}));
}

}  // namespace
}  // namespace venhallow
