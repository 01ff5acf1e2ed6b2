// The table data source of the feature toggle screen: one section per group of flag names (the part
// before the first "."; names without one go to the section " "), each flag a FeatureToggleTableViewCell
// ("FeatureCell") showing its description and its effective value. As the rows' toggle delegate it forces
// a flag on or off, or removes the force, through the manager.
//
// The sections are built once from the manager's flags on the first question that needs them and kept
// until the next toggle, so counts, titles and rows always come from one build. A toggle reloads its row;
// when the rebuilt sections no longer line up with those shown (the manager's flags changed meanwhile),
// it reloads the whole table instead, and a toggle whose index path names no flag that the manager still
// holds sets nothing and reloads the whole table.
//
// Ownership: the manager strongly, the table weakly (the table holds its data source weakly too).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/TableView.h"
#include "Venhallow/Export.h"
#include "Venhallow/FeatureFlag.h"
#include "Venhallow/FeatureFlagManager.h"
#include "Venhallow/FeatureToggleDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace venhallow {

class VENHALLOW_EXPORT FeatureFlagDataSource : public platform::ui::TableViewDataSource,
                                               public FeatureToggleDelegate,
                                               public std::enable_shared_from_this<FeatureFlagDataSource> {
public:
    static constexpr const char* cellIdentifier = "FeatureCell";

    // One section: its group key and its flags, sorted by display name.
    struct Section {
        std::string name;
        std::vector<FeatureFlag> flags;
        bool operator==(const Section&) const = default;
    };

    explicit FeatureFlagDataSource(std::shared_ptr<FeatureFlagManager> flagManager);
    FeatureFlagDataSource(const FeatureFlagDataSource&) = delete;
    FeatureFlagDataSource& operator=(const FeatureFlagDataSource&) = delete;

    int numberOfSections(platform::ui::TableView& tableView) override;
    int numberOfRows(platform::ui::TableView& tableView, int section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, int section) override;
    // Dequeues a "FeatureCell" and shows the flag of the row in it.
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            platform::ui::IndexPath indexPath) override;

    // Sets (or with none removes) the developer override of the flag at `indexPath` as
    // FeatureFlagManager::setDeveloperOverride does for its name, then shows the change.
    void toggleValueChanged(std::optional<bool> value, platform::ui::IndexPath indexPath) override;

    std::weak_ptr<platform::ui::TableView> tableView;

    // Groups `flags` into sections: the group keys ascending by code point with " " for names without a
    // ".", the flags of each ascending by display name, keeping the list order among equal names.
    static std::vector<Section> sections(const std::vector<FeatureFlag>& flags);

private:
    // The built sections (building them first when there are none).
    const std::vector<Section>& flagsSorted();
    const FeatureFlag* flagAt(platform::ui::IndexPath indexPath);
    bool managerHolds(const std::string& name) const;

    const std::shared_ptr<FeatureFlagManager> flagManager_;
    std::optional<std::vector<Section>> flagsSorted_;
};

}  // namespace venhallow
