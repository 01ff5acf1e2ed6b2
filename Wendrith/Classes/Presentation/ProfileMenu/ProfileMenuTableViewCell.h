// One row of a profile menu section: a 20-point icon 16 points from the leading edge and the option's
// label 16 points after it, vertically centred on the icon. The cell's accessibility identifier is
// "profileMenuCell_" followed by the label, and it reads as a button.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOption.h"
#include "Wendrith/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace wendrith {

class WENDRITH_EXPORT ProfileMenuTableViewCell : public platform::ui::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    // Builds the icon view and the label (commonInit).
    void didInit() override;
    // Shows the option's icon and label and names the cell after the label.
    void configure(const ProfileMenuOption& menuOption);

    // Absent until didInit has run.
    const std::shared_ptr<platform::ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::ui::Label>& labelView() const { return labelView_; }
    std::string debugName() const override { return "ProfileMenuTableViewCell"; }

private:
    void commonInit();

    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::shared_ptr<platform::ui::Label> labelView_;
};

}  // namespace wendrith
