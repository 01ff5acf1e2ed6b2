/*
 * Shows the rows of a data source with cells only for those in the visible rect. reloadData has
 * layOut compute the rectangle of every row, then tile matches the cells to what is visible; later
 * offset changes run tile alone, through visibleRectDidChange. A cell that leaves goes to the
 * queue of its reuse identifier, where dequeueReusableCell finds it for the next row. The stored
 * sections answer the queries about rows, so changed data counts only after reloadData.
 */
#include "Platform/UI/TableView.h"

#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>
#include <stdexcept>

namespace platform::ui {

int TableViewDataSource::numberOfSections(TableView&) { return 1; }

std::optional<std::string> TableViewDataSource::titleForHeader(TableView&, int) { return std::nullopt; }

std::optional<double> TableViewDelegate::heightForRow(TableView&, IndexPath) { return std::nullopt; }

void TableViewDelegate::didSelectRow(TableView&, IndexPath) {}

TableView::TableView(Rect frame, TableStyle style) : ScrollView(frame), style_(style) {}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // A header that has since moved to another view is left there.
    if (tableHeaderView_ && tableHeaderView_->superview().get() == this) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    // Rows keep their places here; layOut reads the header's height at the next reload.
    if (tableHeaderView_) addSubview(tableHeaderView_);
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (tableFooterView_ && tableFooterView_->superview().get() == this) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
}

void TableView::registerCell(std::string reuseIdentifier, CellFactory factory) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Registering an identifier again replaces its factory, but cells already waiting under it are
    // still reused.
    factories_[std::move(reuseIdentifier)] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end()) {
        throw std::logic_error("no cell is registered for the reuse identifier \"" + reuseIdentifier + "\"");
    }
    // The cell queued last is taken first. Only a recycled cell gets prepareForReuse; with none
    // waiting, the factory makes a new one.
    auto& waiting = reuseQueues_[reuseIdentifier];
    if (waiting.empty()) return factory->second(reuseIdentifier);
    auto cell = std::move(waiting.back());
    waiting.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::reloadData() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Cells are queued before tile asks for new ones, so the data source can reuse them in the
    // same reload.
    for (const auto& [path, cell] : std::exchange(visible_, {})) enqueue(cell);
    sections_.clear();
    selected_.reset();
    layOut();
    tile();
}

// Stacks everything downwards from y and appends to sections_, so the caller must clear that
// first. Rows of heights 40 and 60 starting at y 100 land at 100 and 140, leaving y at 200.
void TableView::layOut() {
    const double margin = style_ == TableStyle::insetGrouped ? insetGroupedMargin : 0;
    const double width = bounds().size.width;
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    auto source = dataSource.lock();
    auto delegate = tableDelegate.lock();
    // Without a data source there are no sections, so the loop never dereferences a null source;
    // negative counts are taken as zero.
    const int sectionCount = source ? std::max(0, source->numberOfSections(*this)) : 0;
    for (int section = 0; section < sectionCount; ++section) {
        Section made{source->titleForHeader(*this, section), {}};
        if (made.title) y += sectionHeaderHeight;
        const int rowCount = std::max(0, source->numberOfRows(*this, section));
        for (int row = 0; row < rowCount; ++row) {
            auto height = delegate ? delegate->heightForRow(*this, {section, row}) : std::nullopt;
            // The margin is taken off both sides: 16 in a width of 320 would leave rows 288 wide.
            made.rows.push_back({{margin, y}, {width - 2 * margin, height.value_or(rowHeight)}});
            y += made.rows.back().size.height;
        }
        sections_.push_back(std::move(made));
    }
    if (tableFooterView_) {
        // The footer keeps its own height and is moved below the last row, across the full width.
        tableFooterView_->setFrame({{0, y}, {width, tableFooterView_->frame().size.height}});
        y += tableFooterView_->frame().size.height;
    }
    setContentSize({width, y});
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // All paths are checked before any row changes, so a bad one throws with the table untouched.
    for (const auto& path : indexPaths) {
        if (!contains(path)) throw std::out_of_range("reloadRows: no row " + std::to_string(path.row) +
                                                     " in section " + std::to_string(path.section));
    }
    for (const auto& path : indexPaths) {
        // Rows without a cell are skipped, since tile asks for theirs when they come into view.
        // The row's height is not asked for again.
        auto shown = visible_.extract(path);
        if (shown.empty()) continue;
        // Queued before show(), so the data source may be handed this same cell back.
        enqueue(shown.mapped());
        show(path);
    }
}

int TableView::numberOfRows(int section) const {
    return section >= 0 && section < numberOfSections() ? static_cast<int>(sections_[section].rows.size()) : 0;
}

std::optional<std::string> TableView::headerTitle(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].title : std::nullopt;
}

Rect TableView::rectForRow(IndexPath indexPath) const {
    return contains(indexPath) ? sections_[indexPath.section].rows[indexPath.row] : Rect{};
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    auto found = visible_.find(indexPath);
    return found == visible_.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPath(const TableViewCell& cell) const {
    for (const auto& [path, shown] : visible_) {
        if (shown.get() == &cell) return path;
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::vector<IndexPath> TableView::indexPathsForRows(Rect rect) const {
    std::vector<IndexPath> paths;
    for (int section = 0; section < numberOfSections(); ++section) {
        for (int row = 0; row < numberOfRows(section); ++row) {
            if (sections_[section].rows[row].intersects(rect)) paths.push_back({section, row});
        }
    }
    return paths;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

void TableView::selectRow(IndexPath indexPath, bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The old selection goes first, so selecting a row that does not exist just clears it.
    if (selected_) deselectRow(*selected_, animated);
    if (!contains(indexPath)) return;
    selected_ = indexPath;
    // A row outside the visible part has no cell yet; show() applies the selection when it gets
    // one.
    if (auto cell = cellForRow(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // With nothing selected the optional is empty and differs from every path, so this returns as
    // well.
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

void TableView::scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!contains(indexPath)) {
        throw std::out_of_range("scrollToRow: no row " + std::to_string(indexPath.row) + " in section " +
                                std::to_string(indexPath.section));
    }
    const Rect row = rectForRow(indexPath);
    const double height = bounds().size.height;
    double y = contentOffset().y;
    // For a row from 500 to 544 in a view 400 high at offset 0, top gives 500, middle 322, and
    // bottom and none both give 144.
    switch (position) {
        case ScrollPosition::top: y = row.minY(); break;
        case ScrollPosition::middle: y = row.midY() - height / 2; break;
        case ScrollPosition::bottom: y = row.maxY() - height; break;
        case ScrollPosition::none:
            if (row.minY() < y)
                y = row.minY();
            else if (row.maxY() > y + height)
                y = row.maxY() - height;
            break;
    }
    const double lowest = -contentInset.top;
    // Content 700 high in a view of 400 without insets stops at 300. Content shorter than the view
    // would give a limit below lowest, which std::clamp does not allow, hence the max.
    const double highest = std::max(lowest, contentSize().height + contentInset.bottom - height);
    setContentOffset({contentOffset().x, std::clamp(y, lowest, highest)}, animated);
}

std::shared_ptr<ScrollViewDelegate> TableView::scrollDelegate() const {
    // A table delegate takes the scroll events in place of `delegate`, which hears them only when
    // there is no table delegate.
    if (auto table = tableDelegate.lock()) return table;
    return ScrollView::scrollDelegate();
}

void TableView::visibleRectDidChange() { tile(); }

bool TableView::contains(IndexPath indexPath) const {
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row < numberOfRows(indexPath.section);
}

void TableView::tile() {
    const Rect shown = visibleRect();
    // Leaving cells are queued before the second loop asks for arriving ones, so a scroll can
    // reuse them at once. erase() returns the next iterator, which keeps the walk valid.
    for (auto each = visible_.begin(); each != visible_.end();) {
        if (rectForRow(each->first).intersects(shown)) {
            ++each;
            continue;
        }
        enqueue(each->second);
        each = visible_.erase(each);
    }
    for (int section = 0; section < numberOfSections(); ++section) {
        for (int row = 0; row < numberOfRows(section); ++row) {
            // Rows that already have a cell keep it, so the data source is asked only for those
            // newly in view.
            if (!visible_.count({section, row}) && sections_[section].rows[row].intersects(shown)) show({section, row});
        }
    }
}

void TableView::show(IndexPath indexPath) {
    auto source = dataSource.lock();
    // A data source that has gone away leaves the row without a cell, whereas one that returns
    // null is an error.
    if (!source) return;
    auto cell = source->cellForRow(*this, indexPath);
    if (!cell) throw std::logic_error("the data source gave no cell for a row");
    cell->setFrame(rectForRow(indexPath));
    // A reused cell may carry another row's state, so the selection is set either way.
    cell->setSelected(selected_ == indexPath, false);
    addSubview(cell);
    visible_[indexPath] = std::move(cell);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // The cell's own identifier picks the queue; a cell without one is not kept for reuse.
    if (cell->reuseIdentifier()) reuseQueues_[*cell->reuseIdentifier()].push_back(cell);
}

}  // namespace platform::ui
