/*
 * Tests table views, a list screen inside a navigation controller, and a few smaller parts:
 * segmented control, spinner, attributed strings and nib loading. The table tests pair a data
 * source that logs questions with a factory that keeps the cells it makes, so they can tell
 * asking, making and reusing apart. The list screen is worked through the driver, which taps,
 * pulls and dumps the view tree as text. The logs are emptied between steps, so each expectation
 * covers just what happened since the last one.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/RefreshControl.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TableViewController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A cell that counts how often the table handed it out again.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        // The base call comes first so that the cell's own reset still takes place before the
        // count goes up.
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

// Sections of rows named "<section>.<row>"; logs every question the table asks.
class RowsSource : public TableViewDataSource, public TableViewDelegate {
public:
    // The parameter has the member's name: inside the initializer's parentheses it is the
    // parameter that is moved from.
    explicit RowsSource(std::vector<int> rowCounts) : rowCounts(std::move(rowCounts)) {}

    int numberOfSections(TableView&) override {
        asked.push_back("sections");
        return static_cast<int>(rowCounts.size());
    }
    int numberOfRows(TableView&, int section) override {
        asked.push_back("rows " + std::to_string(section));
        // A section outside the counts throws std::out_of_range here instead of reading past the
        // vector.
        return rowCounts.at(section);
    }
    // Titles and heights are not added to `asked`, so the expected question lists hold sections,
    // row counts and cells alone. Section 0 has no title, and its first row therefore starts at
    // the very top.
    std::optional<std::string> titleForHeader(TableView&, int section) override {
        if (section == 0) return std::nullopt;
        return "Section " + std::to_string(section);
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath path) override {
        asked.push_back("cell " + name(path));
        // Needs "Row" to be registered with the table beforehand; dequeuing an unknown identifier
        // throws. The text is set again each time because a reused cell still belongs to some
        // earlier row.
        auto cell = table.dequeueReusableCell("Row", path);
        cell->textLabel()->setText(name(path));
        return cell;
    }
    std::optional<double> heightForRow(TableView&, IndexPath path) override {
        // Row 0.0 is 100 high; the others leave the choice to the table, which gives them 44. That
        // is why 0.1 lies at 100 and 0.2 at 144.
        return path.section == 0 && path.row == 0 ? std::optional(100.0) : std::nullopt;
    }
    void didSelectRow(TableView&, IndexPath path) override { selected.push_back(name(path)); }

    static std::string name(IndexPath path) { return std::to_string(path.section) + "." + std::to_string(path.row); }
    // Returns the questions so far and leaves the list empty in one step, so the next call sees
    // newer questions only.
    std::vector<std::string> taken() { return std::exchange(asked, {}); }

    std::vector<int> rowCounts;
    std::vector<std::string> asked, selected;
};

// A plain table, 390 by 300, over 3, 0 and 20 rows. The scope is the first member, so it is set up
// before the table and torn down after it. No reload happens in SetUp: each test chooses when the
// first questions are asked.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        table->dataSource = source;
        table->tableDelegate = source;
        table->registerCell("Row", [this](const std::string& identifier) {
            // The factory runs when no waiting cell can be reused, so the size of `made` is the
            // number of cells created. Holding them here also lets a test inspect cells that have
            // left the table.
            made.push_back(make<CountingCell>(CellStyle::standard, identifier));
            return made.back();
        });
    }

    std::vector<std::string> shownRows() const {
        std::vector<std::string> names;
        // The text can be dereferenced because cellForRow sets one on each cell it returns.
        for (const auto& cell : table->visibleCells()) names.push_back(*cell->textLabel()->text());
        return names;
    }

    testing::ApplicationScope scope;
    std::shared_ptr<RowsSource> source = std::make_shared<RowsSource>(std::vector<int>{3, 0, 20});
    std::shared_ptr<TableView> table = make<TableView>(Rect{{0, 0}, {390, 300}}, TableStyle::plain);
    std::vector<std::shared_ptr<CountingCell>> made;
};

// Rows in a table 300 high: 0.0 at 0 (100 high), 0.1 at 100, 0.2 at 144; section 1 has a title (28) and
// no rows; section 2's title at 216, then 2.0 at 244, 2.1 at 288, 2.2 at 332 (below the visible part), ...
TEST_F(TableViewTest, ReloadAsksTheDataSourceAndMakesCellsOnlyForVisibleRows) {
    EXPECT_EQ(table->numberOfSections(), 0);  // nothing is asked before the first reload
    EXPECT_THAT(source->taken(), ::testing::IsEmpty());

    table->reloadData();
    // The counts of all sections are asked before the first cell. Row 2.1 covers 288 to 332 and so
    // is partly visible in a height of 300; 2.2 begins at 332 and is not asked for.
    EXPECT_THAT(source->taken(), ElementsAre("sections", "rows 0", "rows 1", "rows 2", "cell 0.0", "cell 0.1",
                                             "cell 0.2", "cell 2.0", "cell 2.1"));
    EXPECT_EQ(table->numberOfRows(2), 20);
    EXPECT_EQ(table->headerTitle(2), "Section 2");
    EXPECT_EQ(table->headerTitle(0), std::nullopt);
    EXPECT_EQ(table->rectForRow({2, 1}), (Rect{{0, 288}, {390, 44}}));
    // The last section starts its rows at 244 and has 20 of 44 each, so the content is 1124 high.
    EXPECT_EQ(table->contentSize(), (Size{390, 244 + 20 * 44}));
    EXPECT_THAT(shownRows(), ElementsAre("0.0", "0.1", "0.2", "2.0", "2.1"));
    EXPECT_EQ(made.size(), 5u);
    // A row without a cell on screen gives null, even though the row exists.
    EXPECT_EQ(table->cellForRow({2, 5}), nullptr);
    EXPECT_EQ(table->indexPath(*table->cellForRow({2, 1})), (IndexPath{2, 1}));

    source->rowCounts = {1, 0, 1};
    EXPECT_EQ(table->numberOfRows(2), 20);  // counts change only with a reload
    table->reloadData();
    // With the new counts 0.0 takes 0 to 100, the two titles take 28 each, and 2.0 lies at 156, so
    // both rows fit into the visible part.
    EXPECT_THAT(shownRows(), ElementsAre("0.0", "2.0"));
}

TEST_F(TableViewTest, CellsLeavingTheVisibleRowsAreReusedUnderTheirIdentifier) {
    table->reloadData();
    // Remembers the first five cells, since `made` grows once more are needed.
    const std::set<std::shared_ptr<CountingCell>> first(made.begin(), made.end());
    source->taken();

    // The offset is 684, so the visible part ends at 984. Row 2.10 starts at 684 and 2.16 at 948;
    // 2.17 would start at 992, just outside.
    table->setContentOffset({0, 244 + 10 * 44});  // rows 2.10 to 2.16 in view
    EXPECT_THAT(shownRows(), ElementsAre("2.10", "2.11", "2.12", "2.13", "2.14", "2.15", "2.16"));
    EXPECT_THAT(source->taken(), ElementsAre("cell 2.10", "cell 2.11", "cell 2.12", "cell 2.13", "cell 2.14",
                                             "cell 2.15", "cell 2.16"));
    EXPECT_EQ(made.size(), 7u);  // the five cells that left came back, two more were made
    for (const auto& cell : first) {
        // Exactly one reuse each: the cells left once and were handed out once, to rows of the
        // same identifier.
        EXPECT_EQ(cell->reuses, 1);
        EXPECT_EQ(cell->superview(), table);
    }

    // Back at the top five rows are visible again, so two of the seven cells have to wait. Neither
    // the scroll nor the reload may create another.
    table->setContentOffset({0, 0});
    table->reloadData();
    EXPECT_EQ(made.size(), 7u);
    EXPECT_EQ(table->subviews().size(), 5u);  // waiting cells are not in the table

    EXPECT_THAT([&] { table->dequeueReusableCell("Other", {0, 0}); },
                ::testing::ThrowsMessage<std::logic_error>(HasSubstr("\"Other\"")));
}

TEST_F(TableViewTest, ReloadRowsAsksOnlyForThoseRowsWithinTheCountsOfTheLastReload) {
    table->reloadData();
    source->taken();
    auto before = table->cellForRow({0, 1});

    table->reloadRows({{0, 1}, {2, 15}}, RowAnimation::automatic);  // 2.15 is not visible: nothing to ask
    EXPECT_THAT(source->taken(), ElementsAre("cell 0.1"));
    EXPECT_EQ(table->cellForRow({0, 1}), before);  // the row's own cell, reused at once
    EXPECT_EQ(made.size(), 5u);

    // Each path misses in its own way: one past the last of three rows, a row in an empty section,
    // one past the last section, and a negative section. The check comes before any question to
    // the data source, as the empty log below shows.
    for (IndexPath outside : {IndexPath{0, 3}, IndexPath{1, 0}, IndexPath{3, 0}, IndexPath{-1, 0}}) {
        EXPECT_THROW(table->reloadRows({outside}, RowAnimation::automatic), std::out_of_range);
    }
    EXPECT_THAT(source->taken(), ::testing::IsEmpty());
}

// A grouped list screen with a header, a refresh control and a spinner, shown in a navigation controller.
class ListController : public TableViewController {
public:
    ListController() : TableViewController(TableStyle::grouped) {}
    // Public and shared, so tests can read the selection log and the table can use the same object
    // as source and delegate. Section 1 is empty on purpose: it appears in the dump as a title
    // without cells.
    std::shared_ptr<RowsSource> rows = std::make_shared<RowsSource>(std::vector<int>{2, 0, 1});
    int refreshes = 0;

    void viewDidLoad() override {
        setTitle("Rows");
        auto table = tableView();
        table->dataSource = rows;
        table->tableDelegate = rows;
        // Registration and data source have to be in place before reloadData at the end, which
        // dequeues "Row" for the visible rows.
        table->registerCellClass<TableViewCell>("Row");
        auto header = make<Label>(Rect{{0, 0}, {300, 50}});
        header->setText("Pick a row");
        table->setTableHeaderView(header);
        auto refresh = make<RefreshControl>();
        refresh->addAction(ControlEvents::valueChanged, [this](Control&, ControlEvents) { ++refreshes; });
        table->setRefreshControl(refresh);
        table->reloadData();
    }
};

// Puts the list controller into a navigation controller as the window's root and settles, so that
// its view is loaded and its cells are on screen before a test taps them. The driver is declared
// after the scope it works on.
class ListScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(make<NavigationController>(list));
        driver.settle();
    }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<ListController> list = make<ListController>();
};

TEST_F(ListScreenTest, DriverSelectsRowsAndPullsAndTheDumpListsSections) {
    auto table = list->tableView();
    driver.tap(*table->cellForRow({2, 0}));
    // The tap reaches the delegate, and the table keeps the selection as its own state as well,
    // which the next check reads.
    EXPECT_THAT(list->rows->selected, ElementsAre("2.0"));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{2, 0}));

    driver.pull(*table);
    driver.pull(*table);  // refreshing already: no second event
    EXPECT_EQ(list->refreshes, 1);
    EXPECT_TRUE(table->refreshControl()->isRefreshing());

    // Compared as exact text, so indentation and order count. The states come from the steps
    // above: "selected" from the tap on 2.0 and "refreshing" from the pulls, which were never
    // ended.
    EXPECT_EQ(driver.dump(), R"(Window 390x844
  NavigationController > top: ListController "Rows"
    NavigationBar @0,47 390x44
    TableView grouped
      Label "Pick a row" @0,0 300x50
      section
        TableViewCell
          Label "0.0"
        TableViewCell
          Label "0.1"
      section "Section 1"
      section "Section 2"
        TableViewCell selected
          Label "2.0"
      RefreshControl refreshing
)");

    // With selection off the tap passes without an error but adds nothing: the list still holds
    // just the earlier "2.0".
    table->allowsSelection = false;
    driver.tap(*table->cellForRow({0, 1}));
    EXPECT_THAT(list->rows->selected, ElementsAre("2.0"));
    table->refreshControl()->endRefreshing();
    // With the control removed there is nothing to pull, and the driver reports that as an error
    // instead of ignoring it.
    table->setRefreshControl(nullptr);
    EXPECT_THROW(driver.pull(*table), std::logic_error);
}

TEST(SegmentedControlTest, DriverSelectsAndSendsValueChangedEvenForTheSelectedSegment) {
    testing::ApplicationScope scope;
    testing::Driver driver(scope);
    auto control = make<SegmentedControl>(std::vector<std::string>{"On", "Off", "Reset"});
    std::vector<int> events;
    control->addAction(ControlEvents::valueChanged, [&](Control& sender, ControlEvents) {
        // Reads the index from the sender during the event, so the test also shows that the
        // selection changes before the event is sent.
        events.push_back(static_cast<SegmentedControl&>(sender).selectedSegmentIndex());
    });
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);
    control->setSelectedSegmentIndex(1);  // code sends nothing
    control->setSelectedSegmentIndex(7);  // outside the segments: none selected
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);
    EXPECT_THROW(driver.select(*control, 0), std::logic_error);  // not in the window

    scope.window()->addSubview(control);
    driver.select(*control, 2);
    driver.select(*control, 2);
    driver.select(*control, 0);
    // Three segments have the indexes 0 to 2, so 3 is the first one outside. Here it throws, while
    // setSelectedSegmentIndex clears the selection.
    EXPECT_THROW(driver.select(*control, 3), std::out_of_range);
    // On a disabled control the driver's choice has no effect: no fourth event arrives, and the
    // dump still shows "On", segment 0, as selected.
    control->setEnabled(false);
    driver.select(*control, 1);
    EXPECT_THAT(events, ElementsAre(2, 2, 0));
    EXPECT_THAT(driver.dump(), HasSubstr(R"(SegmentedControl "On" "Off" "Reset" selected "On")"));
}

// Runs short sequences of calls, each on a fresh spinner, and compares the two flags at the end. A
// new spinner is hidden, which shows that hiding while stopped is the default.
TEST(ActivityIndicatorTest, HiddenWhileStoppedOnlyWhenItHidesWhenStopped) {
    testing::ApplicationScope scope;
    struct Case {
        const char* name;
        std::function<void(ActivityIndicatorView&)> steps;
        bool animating, hidden;
    };
    const Case cases[] = {
        {"new", [](auto&) {}, false, true},
        {"started", [](auto& spinner) { spinner.startAnimating(); }, true, false},
        {"started and stopped",
         [](auto& spinner) {
             spinner.startAnimating();
             spinner.stopAnimating();
         },
         false, true},
        {"stopped, not hiding",
         [](auto& spinner) {
             spinner.setHidesWhenStopped(false);
             // The spinner has been hidden since it was made, so it is shown by hand; the stop at
             // the end must then leave it visible.
             spinner.setHidden(false);
             spinner.startAnimating();
             spinner.stopAnimating();
         },
         false, false},
        {"hiding turned back on while stopped",
         [](auto& spinner) {
             spinner.setHidesWhenStopped(false);
             spinner.setHidden(false);
             // Turning the option on hides a stopped spinner at once, without another start and
             // stop.
             spinner.setHidesWhenStopped(true);
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spinner = make<ActivityIndicatorView>();
        c.steps(*spinner);
        EXPECT_EQ(spinner->isAnimating(), c.animating);
        EXPECT_EQ(spinner->isHidden(), c.hidden);
    }
}

TEST(AttributedStringTest, AdjacentEqualRunsMergeAndEmptyRunsDrop) {
    const TextAttributes blue{Color::system(SystemColor::blue), std::nullopt};
    const TextAttributes black{Color::black(), std::nullopt};
    AttributedString text("flag", blue);
    // The empty black run lies between two blue ones. It has to vanish for "flag" and ".x" to
    // become neighbours and merge into the single run "flag.x".
    text.append(AttributedString("", black)).append(AttributedString(".x", blue));
    text.append(AttributedString("\nOverride to true", black));
    // Appends the text to itself, so the runs are read from the string that is growing. The seam
    // joins black to blue, so nothing merges there and two runs become four.
    text.append(text);
    EXPECT_EQ(text.string(), "flag.x\nOverride to trueflag.x\nOverride to true");
    EXPECT_THAT(text.runs(), ElementsAre(AttributedRun{"flag.x", blue}, AttributedRun{"\nOverride to true", black},
                                         AttributedRun{"flag.x", blue}, AttributedRun{"\nOverride to true", black}));
    EXPECT_TRUE(AttributedString("", blue).runs().empty());

    testing::ApplicationScope scope;
    auto label = make<Label>();
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), text.string());
    // Plain text replaces the attributed one altogether; the old attributes do not carry over.
    label->setText("plain");
    EXPECT_EQ(label->attributedText(), std::nullopt);
}

// A view whose outlets a layout connects.
class CardView : public View {
public:
    // Weak, because the label is kept alive by the content view it is a subview of. It can be
    // locked as long as that view exists.
    std::weak_ptr<Label> titleLabel;
    std::shared_ptr<View> contentView;
};

class AwakeningLabel : public Label {
public:
    int awakenings = 0;
    void awakeFromNib() override { ++awakenings; }
};

// Registers a builder for one bundle and name, then looks it up through other bundle objects. The
// paths need not exist on disk, since the layout comes from the registered function.
TEST(NibTest, InstantiateBuildsConnectsTheOwnerAndAwakesAndUnknownLayoutsAreAnError) {
    testing::ApplicationScope scope;
    const foundation::Bundle bundle("/nonexistent/CardKit.bundle");
    // Differs from the first path by its trailing slash alone and must find the same registration.
    const foundation::Bundle sameFolder("/nonexistent/CardKit.bundle/");
    const foundation::Bundle other("/nonexistent/Other.bundle");
    Nib::registerNib(bundle, "CardView", [](const std::any& owner) {
        // std::any_cast needs the exact type that was stored, so callers have to pass a CardView*;
        // a pointer to a base class would throw std::bad_any_cast.
        auto card = std::any_cast<CardView*>(owner);
        auto content = make<View>();
        auto title = make<AwakeningLabel>();
        content->addSubview(title);
        card->contentView = content;
        card->titleLabel = title;
        // Just the top-level view is returned; the title is reached through it.
        return std::vector<std::shared_ptr<View>>{content};
    });
    EXPECT_TRUE(Nib::exists(sameFolder, "CardView"));
    EXPECT_FALSE(Nib::exists(other, "CardView"));

    auto card = make<CardView>();
    auto views = Nib::instantiate(sameFolder, "CardView", card.get());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0], card->contentView);
    // The label was not in the returned list, so being awakened once shows that subviews are
    // awakened too. The cast holds because the builder above made an AwakeningLabel.
    EXPECT_EQ(std::static_pointer_cast<AwakeningLabel>(card->titleLabel.lock())->awakenings, 1);

    EXPECT_THAT([&] { Nib::instantiate(other, "CardView", card.get()); },
                ::testing::ThrowsMessage<NibNotFound>(HasSubstr("\"CardView\"")));
    // The other way to miss: a known bundle with an unknown name ends in the same error as a known
    // name in the wrong bundle.
    EXPECT_THROW(Nib::instantiate(bundle, "Missing", card.get()), NibNotFound);
}

}  // namespace
}  // namespace platform::ui
