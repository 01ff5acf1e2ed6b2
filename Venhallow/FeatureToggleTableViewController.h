// The developer screen of the feature flags: a grouped table listing every flag of a FeatureFlagManager
// with its effective value and the values of its data sources, where a developer forces a flag on or off
// or removes the force again. A host makes it and shows it as it likes; it sets no title and no
// navigation items.
//
// Ownership: the manager strongly, for the controller's lifetime; the data source, made on first use,
// for the controller's lifetime (the table holds it weakly).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/TableViewController.h"
#include "Venhallow/Export.h"
#include "Venhallow/FeatureFlagDataSource.h"
#include "Venhallow/FeatureFlagManager.h"

#include <memory>

namespace venhallow {

class VENHALLOW_EXPORT FeatureToggleTableViewController : public platform::ui::TableViewController {
public:
    explicit FeatureToggleTableViewController(std::shared_ptr<FeatureFlagManager> featureFlagManager);

    // The table's data source, made from the manager on first use.
    std::shared_ptr<FeatureFlagDataSource> featureFlagDataSource();
    void setFeatureFlagDataSource(std::shared_ptr<FeatureFlagDataSource> dataSource);

    // Wires the table: data source, this controller as delegate, the row cell for "FeatureCell", the
    // explanation as header, then a reload.
    void viewDidLoad() override;

private:
    const std::shared_ptr<FeatureFlagManager> featureFlagManager_;
    std::shared_ptr<FeatureFlagDataSource> featureFlagDataSource_;
};

}  // namespace venhallow
