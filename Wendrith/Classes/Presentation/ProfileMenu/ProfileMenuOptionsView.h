// The table of one profile menu section: one 48-point row per option, in order, in the inset-grouped
// style, never scrolled, with separators from 52 points and header and footer views of no height. It is
// its own data source and delegate; a tapped row is deselected at once and runs its option's action.
// Cells are made fresh for every row and never reused.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/TableView.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOption.h"
#include "Wendrith/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT ProfileMenuOptionsView : public platform::ui::TableView,
                                               public platform::ui::TableViewDataSource,
                                               public platform::ui::TableViewDelegate {
public:
    // A table of `menuOptions` with `frame`, set up (setupUI) and loaded. The table lays its rows out only
    // when it loads, so give it the frame it will be shown in.
    static std::shared_ptr<ProfileMenuOptionsView> make(std::vector<ProfileMenuOption> menuOptions,
                                                        platform::ui::Rect frame = {});

    // Public for make_shared only; use make().
    explicit ProfileMenuOptionsView(std::vector<ProfileMenuOption> menuOptions);

    const std::vector<ProfileMenuOption>& menuOptions() const { return menuOptions_; }

    using TableView::cellForRow;
    using TableView::numberOfRows;
    int numberOfRows(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            platform::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    // Deselects the row without animation, then runs its option's action.
    void didSelectRow(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    std::string debugName() const override { return "ProfileMenuOptionsView"; }

private:
    void setupUI();

    std::vector<ProfileMenuOption> menuOptions_;
};

}  // namespace wendrith
