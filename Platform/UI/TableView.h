// A scroll view that shows rows in sections, one below the other, as its data source describes them.
//
// The table asks its data source only in reloadData (counts, header titles, then cells for the visible
// rows) and reloadRows (cells for those rows), and for the cells of rows that become visible when the
// content offset changes; the counts it answers with are those of the last reload. Row heights come from
// the delegate, else rowHeight, and are asked in reloadData. Cells exist only for visible rows: a cell
// that leaves them waits in the reuse queue of its reuse identifier until dequeueReusableCell hands it
// out again.
//
// Layout from the top: the table header view (its own frame's height), then per section the header
// (sectionHeaderHeight, only for a section with a title) and its rows, each as wide as the table (20
// points in from either side in the inset-grouped style), then the table footer view. Separators are
// recorded settings.
//
// The table's delegate is also its scroll-view delegate: it hears of scrolling (ScrollView.h).
//
// Ownership: the data source and the delegate are held weakly.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableViewCell.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class TableView;

struct IndexPath {
    int section = 0, row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableStyle : uint8_t { plain, grouped, insetGrouped };
enum class RowAnimation : uint8_t { none, automatic, fade };
// Where scrollToRow puts the row: at the top, middle or bottom of the view, or (none) wherever the least
// scrolling shows it.
enum class ScrollPosition : uint8_t { none, top, middle, bottom };
enum class TableSeparatorStyle : uint8_t { none, singleLine };

class PLATFORM_UI_EXPORT TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView& tableView);  // 1 by default
    virtual int numberOfRows(TableView& tableView, int section) = 0;
    // The configured cell of the row (usually dequeued from the table). REQUIRES: a cell.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeader(TableView& tableView, int section);  // none by default
};

class PLATFORM_UI_EXPORT TableViewDelegate : public ScrollViewDelegate {
public:
    // The row's height; none (the default) takes the table's rowHeight.
    virtual std::optional<double> heightForRow(TableView& tableView, IndexPath indexPath);
    // After a user selected the row.
    virtual void didSelectRow(TableView& tableView, IndexPath indexPath);
};

class PLATFORM_UI_EXPORT TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    TableView(Rect frame, TableStyle style);
    TableStyle style() const { return style_; }

    std::weak_ptr<TableViewDataSource> dataSource;
    std::weak_ptr<TableViewDelegate> tableDelegate;
    double rowHeight = 44;
    double sectionHeaderHeight = 28;
    bool allowsSelection = true;
    static constexpr double insetGroupedMargin = 20;
    EdgeInsets separatorInset;
    std::optional<Color> separatorColor;
    TableSeparatorStyle separatorStyle = TableSeparatorStyle::singleLine;

    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    // Replaces the view shown above the sections; takes effect for the rows at the next reloadData.
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    // Replaces the view shown below the sections; placed at the next reloadData.
    void setTableFooterView(std::shared_ptr<View> view);

    // Makes cells for `reuseIdentifier` with `factory` when its reuse queue is empty.
    void registerCell(std::string reuseIdentifier, CellFactory factory);
    // Registers the cell class `Cell`, made as Cell(CellStyle::standard, reuseIdentifier).
    template <class Cell>
    void registerCellClass(std::string reuseIdentifier) {
        registerCell(std::move(reuseIdentifier),
                     [](const std::string& identifier) { return make<Cell>(CellStyle::standard, identifier); });
    }
    // A waiting cell of `reuseIdentifier` (after its prepareForReuse), else a new one from the registered
    // factory. Throws std::logic_error when nothing is registered for the identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);

    // Forgets the rows and the selection and asks the data source again.
    void reloadData();
    // Asks the data source again for the cells of those rows that are visible. Throws std::out_of_range
    // for an index path outside the counts of the last reload.
    void reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);

    // As of the last reload.
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRows(int section) const;
    std::optional<std::string> headerTitle(int section) const;
    // The row's place in the content; zero size for an index path outside the counts.
    Rect rectForRow(IndexPath indexPath) const;

    // The cell of a visible row; none for any other row.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::optional<IndexPath> indexPath(const TableViewCell& cell) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The rows whose places intersect `rect` (in content coordinates), in order; visible or not.
    std::vector<IndexPath> indexPathsForRows(Rect rect) const;
    // In row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;

    void selectRow(IndexPath indexPath, bool animated);
    void deselectRow(IndexPath indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    // Scrolls so that the row is at `position`, the offset kept inside the content and its insets.
    // Throws std::out_of_range for an index path outside the counts of the last reload.
    void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);

    // The table delegate, else the scroll-view delegate.
    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const override;

protected:
    void visibleRectDidChange() override;

private:
    struct Section {
        std::optional<std::string> title;
        std::vector<Rect> rows;
    };

    bool contains(IndexPath indexPath) const;
    // Asks the data source and delegate for the sections and rows and places them; sets the content size.
    void layOut();
    // Brings the cells up to date with the visible rect: cells of rows that left it wait for reuse, rows
    // that entered it get cells from the data source.
    void tile();
    void show(IndexPath indexPath);
    void enqueue(const std::shared_ptr<TableViewCell>& cell);

    TableStyle style_;
    std::shared_ptr<View> tableHeaderView_, tableFooterView_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuseQueues_;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::optional<IndexPath> selected_;
};

}  // namespace platform::ui
