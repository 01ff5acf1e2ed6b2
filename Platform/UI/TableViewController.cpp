/*
 * Supplies a table view with the main screen's bounds as the root view and finds it again by a
 * checked cast of view().
 */
#include "Platform/UI/TableViewController.h"

#include "Platform/UI/Application.h"

namespace platform::ui {

TableViewController::TableViewController(TableStyle style) : style_(style) {}

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView() { setView(make<TableView>(Application::shared().mainScreen().bounds, style_)); }

}  // namespace platform::ui
