/*
 * Assembles the flag table when the view loads: the data source supplies the rows, this controller
 * is the delegate, and a fixed label explains the buttons. The data source is made on demand and
 * then reused until the setter replaces it.
 */
#include "Venhallow/FeatureToggleTableViewController.h"

#include "Platform/UI/Label.h"
#include "Venhallow/FeatureToggleTableViewCell.h"

namespace venhallow {

namespace ui = platform::ui;

FeatureToggleTableViewController::FeatureToggleTableViewController(std::shared_ptr<FeatureFlagManager> featureFlagManager)
    : ui::TableViewController(ui::TableStyle::grouped), featureFlagManager_(std::move(featureFlagManager)) {}

std::shared_ptr<FeatureFlagDataSource> FeatureToggleTableViewController::featureFlagDataSource() {
    if (!featureFlagDataSource_) featureFlagDataSource_ = std::make_shared<FeatureFlagDataSource>(featureFlagManager_);
    return featureFlagDataSource_;
}

void FeatureToggleTableViewController::setFeatureFlagDataSource(std::shared_ptr<FeatureFlagDataSource> dataSource) {
    // Does not touch the table, so a replacement has to be set before viewDidLoad() to be wired
    // there. After a null, the next featureFlagDataSource() call makes a new one.
    featureFlagDataSource_ = std::move(dataSource);
}

void FeatureToggleTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->dataSource = featureFlagDataSource();
    table->tableDelegate = std::static_pointer_cast<FeatureToggleTableViewController>(shared_from_this());
    table->registerCellClass<FeatureToggleTableViewCell>(FeatureFlagDataSource::cellIdentifier);
    // The back reference lets the data source reload the table after a toggle.
    featureFlagDataSource()->tableView = table;
    auto header = ui::make<ui::Label>(ui::Rect{{0, 0}, {300, 100}});
    header->setText(
        "Shows the current values of each flag\nOverride the value by tapping On or Off\n"
        "Reset to real value by tapping Reset");
    // Matches the three lines of the text above.
    header->numberOfLines = 3;
    table->setTableHeaderView(header);
    table->reloadData();
}

}  // namespace venhallow
