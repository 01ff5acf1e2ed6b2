/*
 * Feeds a table with the flag manager's flags, grouped into sections by name prefix, and writes
 * the user's toggles back as developer overrides. The table callbacks share one cached list of
 * sections, built on first use, so counts, titles and cells agree with each other. A toggle drops
 * that cache, and the table is then told to reload. The callbacks assert the main thread, and the
 * cache has no lock of its own.
 */
#include "Venhallow/FeatureFlagDataSource.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Label.h"
#include "Venhallow/FeatureFlagDisplay.h"
#include "Venhallow/FeatureToggleTableViewCell.h"

#include <algorithm>
#include <map>

namespace venhallow {

namespace ui = platform::ui;

namespace {

// The flag names of each section, in order: what the table shows, row by row.
std::vector<std::vector<std::string>> rowNames(const std::vector<FeatureFlagDataSource::Section>& sections) {
    std::vector<std::vector<std::string>> names;
    for (const auto& section : sections) {
        // The section name comes first, so a renamed section counts as a change even if its flags
        // are the same.
        names.push_back({section.name});
        for (const auto& flag : section.flags) names.back().push_back(flag.name);
    }
    return names;
}

}  // namespace

FeatureFlagDataSource::FeatureFlagDataSource(std::shared_ptr<FeatureFlagManager> flagManager)
    : flagManager_(std::move(flagManager)) {}

std::vector<FeatureFlagDataSource::Section> FeatureFlagDataSource::sections(const std::vector<FeatureFlag>& flags) {
    std::map<std::string, std::vector<FeatureFlag>> groups;  // std::string orders by byte, so by code point
    // Creates the section for names without a dot up front, so it exists even with no flags. A
    // flag "ui.dark" goes under "ui", and "beta" goes here.
    groups[" "];
    for (const auto& flag : flags) {
        const auto dot = flag.name.find('.');
        groups[dot == std::string::npos ? " " : flag.name.substr(0, dot)].push_back(flag);
    }
    std::vector<Section> sorted;
    for (auto& [name, grouped] : groups) {
        // Stable, so flags with equal display names keep the manager's order and rows do not swap
        // between rebuilds.
        std::stable_sort(grouped.begin(), grouped.end(),
                         [](const FeatureFlag& a, const FeatureFlag& b) { return displayName(a) < displayName(b); });
        sorted.push_back({name, std::move(grouped)});
    }
    return sorted;
}

const std::vector<FeatureFlagDataSource::Section>& FeatureFlagDataSource::flagsSorted() {
    // Later changes in the manager stay unseen until the cache is reset. A reset also ends the
    // life of references and pointers into it.
    if (!flagsSorted_) flagsSorted_ = sections(flagManager_->flags());
    return *flagsSorted_;
}

int FeatureFlagDataSource::numberOfSections(ui::TableView&) {
    DISPATCH_ASSERT_MAIN_THREAD();
    return static_cast<int>(flagsSorted().size());
}

int FeatureFlagDataSource::numberOfRows(ui::TableView&, int section) {
    DISPATCH_ASSERT_MAIN_THREAD();
    return static_cast<int>(flagsSorted().at(section).flags.size());
}

std::optional<std::string> FeatureFlagDataSource::titleForHeader(ui::TableView&, int section) {
    DISPATCH_ASSERT_MAIN_THREAD();
    return flagsSorted().at(section).name;
}

std::shared_ptr<ui::TableViewCell> FeatureFlagDataSource::cellForRow(ui::TableView& tableView,
                                                                     ui::IndexPath indexPath) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto cell = tableView.dequeueReusableCell(cellIdentifier, indexPath);
    const auto& flag = flagsSorted().at(indexPath.section).flags.at(indexPath.row);
    cell->textLabel()->setAttributedText(attributedDescription(flag));
    cell->textLabel()->numberOfLines = 20;
    if (auto toggle = std::dynamic_pointer_cast<FeatureToggleTableViewCell>(cell)) {
        toggle->index = indexPath;
        // The weak pointer is empty unless a shared_ptr owns this object, so toggles report back
        // only under shared ownership.
        toggle->toggleDelegate = weak_from_this();
        // Segment 0 stands for true and segment 1 for false.
        toggle->toggleSwitch->setSelectedSegmentIndex(flag.effectiveValue() ? 0 : 1);
    }
    return cell;
}

void FeatureFlagDataSource::toggleValueChanged(std::optional<bool> value, ui::IndexPath indexPath) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const FeatureFlag* flag = flagAt(indexPath);
    // The row may be out of range, or its flag may have left the manager since the cache was
    // built. No override is set then; the table reloads from fresh sections.
    if (!flag || !managerHolds(flag->name)) {
        flagsSorted_.reset();
        if (auto table = tableView.lock()) table->reloadData();
        return;
    }
    // Copied because flag points into the cache, which is reset below.
    const std::string name = flag->name;
    // Must be taken before the reset, as it is the only record of which rows the table is showing.
    const auto shownRows = rowNames(flagsSorted());
    flagManager_->setDeveloperOverride(value, name);
    flagsSorted_.reset();
    auto table = tableView.lock();
    if (!table) return;
    // The row alone when the rebuilt sections show the same flags in the same places, else everything,
    // so the table never asks for a row that its counts do not have.
    if (rowNames(flagsSorted()) == shownRows) {
        table->reloadRows({indexPath}, ui::RowAnimation::automatic);
    } else {
        table->reloadData();
    }
}

const FeatureFlag* FeatureFlagDataSource::flagAt(ui::IndexPath indexPath) {
    const auto& built = flagsSorted();
    // Checked here because operator[] below does no bounds check; an index outside the sections
    // gives null instead.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(built.size())) return nullptr;
    const auto& flags = built[indexPath.section].flags;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(flags.size())) return nullptr;
    return &flags[indexPath.row];
}

bool FeatureFlagDataSource::managerHolds(const std::string& name) const {
    // Asks the manager afresh, since the cached sections may still list a flag it has dropped.
    const auto flags = flagManager_->flags();
    return std::any_of(flags.begin(), flags.end(), [&](const FeatureFlag& flag) { return flag.name == name; });
}

}  // namespace venhallow
