/*
 * Shows a fixed list of options as table rows and runs the tapped one's action. Row count, cells
 * and taps all read the same vector, which does not change after construction, so row numbers and
 * options stay matched. Creation must go through make, which sets the frame and the delegates
 * before loading.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsView.h"

#include "Platform/UI/Make.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuColors.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuTableViewCell.h"

#include <limits>

namespace wendrith {

namespace ui = platform::ui;

namespace {

// Leaves the cell's 20-point icon 14 points above and below: 14 + 20 + 14 = 48.
constexpr double kRowHeight = 48;

// An empty header or footer view that takes no height.
std::shared_ptr<ui::View> emptyEdgeView() {
    // For a double, min() is the smallest positive normal value, about 2.2e-308, not a negative
    // number.
    return ui::make<ui::View>(ui::Rect{{0, 0}, {0, std::numeric_limits<double>::min()}});
}

}  // namespace

std::shared_ptr<ProfileMenuOptionsView> ProfileMenuOptionsView::make(std::vector<ProfileMenuOption> menuOptions,
                                                                     ui::Rect frame) {
    auto table = ui::make<ProfileMenuOptionsView>(std::move(menuOptions));
    table->setFrame(frame);
    // Cannot move into the constructor: shared_from_this needs an owning shared pointer to exist
    // already.
    table->setupUI();
    table->reloadData();
    return table;
}

ProfileMenuOptionsView::ProfileMenuOptionsView(std::vector<ProfileMenuOption> menuOptions)
    : TableView(ui::Rect{}, ui::TableStyle::insetGrouped), menuOptions_(std::move(menuOptions)) {}

void ProfileMenuOptionsView::setupUI() {
    auto self = std::static_pointer_cast<ProfileMenuOptionsView>(shared_from_this());
    // Weak references, so the table does not own itself and leak.
    dataSource = std::weak_ptr<ui::TableViewDataSource>(self);
    tableDelegate = std::weak_ptr<ui::TableViewDelegate>(self);
    isScrollEnabled = false;
    // Separators start where the label does: 16 + 20 + 16 = 52.
    separatorInset = ui::EdgeInsets{0, 52, 0, 0};
    separatorColor = colorFromHexValue("#D6D6D6", ui::Color(0.84, 0.84, 0.84));
    separatorStyle = ui::TableSeparatorStyle::singleLine;
    setTableHeaderView(emptyEdgeView());
    setTableFooterView(emptyEdgeView());
}

int ProfileMenuOptionsView::numberOfRows(ui::TableView&, int) { return static_cast<int>(menuOptions_.size()); }

std::shared_ptr<ui::TableViewCell> ProfileMenuOptionsView::cellForRow(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = ui::make<ProfileMenuTableViewCell>(ui::CellStyle::standard, std::nullopt);
    cell->configure(menuOptions_.at(static_cast<size_t>(indexPath.row)));
    return cell;
}

std::optional<double> ProfileMenuOptionsView::heightForRow(ui::TableView&, ui::IndexPath) { return kRowHeight; }

void ProfileMenuOptionsView::didSelectRow(ui::TableView& tableView, ui::IndexPath indexPath) {
    tableView.deselectRow(indexPath, false);
    // A negative row becomes a huge unsigned value, so one comparison rejects both ends.
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= menuOptions_.size()) return;
    // A copy: the action may close the menu and with it this table.
    auto action = menuOptions_[row].action;
    if (action) action();
}

}  // namespace wendrith
