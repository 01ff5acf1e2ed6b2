/*
 * Checks how scroll views, tables, switches and text views place their content and report changes.
 * Where a user acts, a Driver bound to an ApplicationScope drags, toggles or types, and a delegate
 * or action closure writes what it is told into a string log, so one comparison covers both the
 * calls and their order. The scroll fixture uses one object as data source and delegate.
 */
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Log = std::vector<std::string>;

// Twenty rows of 44 points in one section; logs the scroll callbacks with the offset each one sees.
class ScrollingRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRows(TableView&, int) override { return 20; }
    // A new cell on each call is enough: the tests only ask whether a row has a cell at the
    // moment.
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override {
        return make<TableViewCell>(CellStyle::standard, std::nullopt);
    }
    void scrollViewDidScroll(ScrollView& view) override { note("didScroll", view); }
    void scrollViewWillBeginDragging(ScrollView& view) override { note("willBeginDragging", view); }
    void scrollViewDidEndDragging(ScrollView& view, bool willDecelerate) override {
        note(willDecelerate ? "didEndDragging decelerating" : "didEndDragging", view);
    }
    void scrollViewDidEndDecelerating(ScrollView& view) override { note("didEndDecelerating", view); }

    Log log;

private:
    // The cast drops any fraction, so an offset of 300.5 would be logged as 300.
    void note(const std::string& call, ScrollView& view) {
        log.push_back(call + " " + std::to_string(static_cast<int>(view.contentOffset().y)));
    }
};

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data source has to be in place before reloadData, or there would be no rows to
        // scroll.
        table->dataSource = rows;
        table->tableDelegate = rows;
        scope.window()->addSubview(table);
        table->reloadData();
    }

    // Declared first, so it exists before the driver that takes it and outlives the table.
    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<ScrollingRows> rows = std::make_shared<ScrollingRows>();
    std::shared_ptr<TableView> table = make<TableView>(Rect{{0, 0}, {390, 200}}, TableStyle::plain);
};

TEST_F(ScrollTest, DragTellsTheTableDelegateInPlatformOrder) {
    driver.scroll(*table, {0, 300}, true);
    driver.scroll(*table, {0, 300}, false);  // no move: no didScroll
    EXPECT_THAT(rows->log, ElementsAre("willBeginDragging 0", "didScroll 300", "didEndDragging decelerating 300",
                                       "didEndDecelerating 300", "willBeginDragging 300", "didEndDragging 300"));
    // At offset 300 the table shows y 300 to 500: row 0 ends at 44, while row 8 spans 352 to 396.
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);  // scrolled out of sight
    ASSERT_NE(table->cellForRow({0, 8}), nullptr);

    rows->log.clear();
    table->isScrollEnabled = false;
    driver.scroll(*table, {0, 0});
    EXPECT_THAT(rows->log, IsEmpty());
}

TEST_F(ScrollTest, ScrollToRowPlacesTheRowWithinTheContentAndItsInsets) {
    struct Case {
        const char* name;
        IndexPath row;
        ScrollPosition position;
        double startY, insetTop, expectedY;
    };
    // The content is 20 * 44 = 880 high, so offsets run from minus the top inset to 880 - 200 =
    // 680. Row 10 spans 440 to 484, which puts it at the bottom at 484 - 200 = 284. Row 0 in the
    // middle would need 22 - 100 = -78 and stops at -20; row 19 at the top would need 836 and
    // stops at 680.
    const Case cases[] = {
        {"top", {0, 10}, ScrollPosition::top, 0, 0, 440},
        {"middle", {0, 10}, ScrollPosition::middle, 0, 0, 362},  // row centre 462 less half of 200
        {"bottom", {0, 10}, ScrollPosition::bottom, 0, 0, 284},
        {"none below", {0, 10}, ScrollPosition::none, 0, 0, 284},
        {"none above", {0, 10}, ScrollPosition::none, 600, 0, 440},
        {"none already shown", {0, 10}, ScrollPosition::none, 400, 0, 400},
        {"first row in the middle stops at the inset", {0, 0}, ScrollPosition::middle, 300, 20, -20},
        {"last row at the top stops at the end", {0, 19}, ScrollPosition::top, 0, 0, 680},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inset and offset are set anew for each case, so the inset of 20 does not carry over into
        // the next one.
        table->contentInset.top = c.insetTop;
        table->setContentOffset({0, c.startY});
        table->scrollToRow(c.row, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expectedY);
        EXPECT_TRUE(table->rectForRow(c.row).intersects(table->visibleRect()) || c.expectedY < 0);
    }
    EXPECT_THROW(table->scrollToRow({0, 20}, ScrollPosition::top, false), std::out_of_range);
    // The strip from y 430 to 480 cuts row 9 (396 to 440) and row 10 (440 to 484).
    EXPECT_THAT(table->indexPathsForRows({{0, 430}, {390, 50}}), ElementsAre(IndexPath{0, 9}, IndexPath{0, 10}));
}

TEST(ScrollRectTest, LeastChangeShowsAStandardisedRect) {
    testing::ApplicationScope scope;
    auto view = make<ScrollView>(Rect{{0, 0}, {100, 100}});
    // The right edge at 150 must come into a view 100 wide, so x becomes 150 - 100 = 50; y 20 to
    // 50 is in view already.
    view->scrollRectToVisible({{150, 20}, {-40, 30}}, false);  // a negative width: x 110 to 150
    EXPECT_EQ(view->contentOffset(), (Point{50, 0}));
    view->scrollRectToVisible({{10, 10}, {20, 20}}, false);
    EXPECT_EQ(view->contentOffset(), (Point{10, 0}));
}

TEST(InsetGroupedTableTest, RowsSitInFromBothSidesAboveTheFooter) {
    testing::ApplicationScope scope;
    auto rows = std::make_shared<ScrollingRows>();
    auto table = make<TableView>(Rect{{0, 0}, {390, 844}}, TableStyle::insetGrouped);
    auto footer = make<View>(Rect{{0, 0}, {1, 8}});
    table->setTableFooterView(footer);
    table->dataSource = rows;
    table->reloadData();
    // 20 points go on each side, 390 - 40 = 350, and row 3 starts at 3 * 44 = 132. The footer
    // keeps its height but is widened from 1 to 390, below the rows at 880.
    EXPECT_EQ(table->rectForRow({0, 3}), (Rect{{20, 132}, {350, 44}}));
    EXPECT_EQ(footer->frame(), (Rect{{0, 880}, {390, 8}}));
    EXPECT_EQ(table->contentSize().height, 888);
}

TEST(SwitchTest, UserToggleSendsValueChangedOnlyForARealChangeOfAnEnabledSwitch) {
    testing::ApplicationScope scope;
    testing::Driver driver(scope);
    auto toggle = make<Switch>();
    scope.window()->addSubview(toggle);
    Log sent;
    toggle->addAction(ControlEvents::valueChanged, [&](Control& sender, ControlEvents) {
        sent.push_back(static_cast<Switch&>(sender).isOn() ? "on" : "off");
    });
    struct Step {
        bool enabled, to;
        Log expected;
    };
    // Each step starts from the state the last one left, the first from off. The disabled step
    // leaves the switch on, which is why the final step still has a change to report.
    const Step steps[] = {{true, true, {"on"}}, {true, true, {}}, {false, false, {}}, {true, false, {"off"}}};
    for (const auto& step : steps) {
        toggle->setEnabled(step.enabled);
        driver.setOn(*toggle, step.to);
        EXPECT_EQ(std::exchange(sent, {}), step.expected);
    }
    toggle->setOn(true);  // in code: no event
    EXPECT_THAT(sent, IsEmpty());
    toggle->setHidden(true);
    EXPECT_THROW(driver.setOn(*toggle, false), std::logic_error);
}

// Logs the whole text at each change, so every intermediate state of the typing shows.
class LoggingTextDelegate : public TextViewDelegate {
public:
    void textViewDidBeginEditing(TextView&) override { log.push_back("begin"); }
    void textViewDidChange(TextView& view) override { log.push_back(view.text()); }
    void textViewDidEndEditing(TextView&) override { log.push_back("end"); }
    Log log;
};

TEST(TextViewTest, TypingEditsOneCharacterAtATimeAndOneViewEditsAtATime) {
    testing::ApplicationScope scope;
    testing::Driver driver(scope);
    auto feedback = make<TextView>();
    auto other = make<TextView>();
    auto told = std::make_shared<LoggingTextDelegate>();
    feedback->textDelegate = told;
    // The log below starts with "begin", so text set in code is not reported as a change.
    feedback->setText("A");
    scope.window()->addSubview(feedback);
    scope.window()->addSubview(other);

    driver.type(*feedback, "é!");
    EXPECT_THAT(told->log, ElementsAre("begin", "Aé", "Aé!"));
    EXPECT_TRUE(feedback->isFirstResponder());

    driver.type(*other, "x");
    EXPECT_THAT(told->log, ElementsAre("begin", "Aé", "Aé!", "end"));
    EXPECT_FALSE(feedback->isFirstResponder());

    other->isEditable = false;
    // Focus is given up first, so the refused typing meets a view that is not being edited.
    other->resignFirstResponder();
    EXPECT_THROW(driver.type(*other, "y"), std::logic_error);
    EXPECT_EQ(other->text(), "x");
}

}  // namespace
}  // namespace platform::ui
