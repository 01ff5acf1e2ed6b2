/*
 * Builds a sheet row in code, registers that builder as a layout and fills the row with an
 * action's title. Registration has to come before the layout is instantiated; after that a row can
 * be configured repeatedly for different actions.
 */
#include "Yarrowel/MoreActions/MoreActionsTableViewCell.h"

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Nib.h"
#include "Yarrowel/Utilities/YarrowelBundle.h"

namespace yarrowel {

namespace ui = platform::ui;

namespace {

// The layout: the icon at the leading end, the title beside it.
std::vector<std::shared_ptr<ui::View>> buildMoreActionsCell(const std::any&) {
    auto cell = ui::make<MoreActionsTableViewCell>(ui::CellStyle::standard, "MoreActionCell");
    auto icon = ui::make<ui::ImageView>();
    auto title = ui::make<ui::Label>();
    icon->setFrame({{12, 8}, {32, 32}});
    title->setFrame({{56, 14}, {300, 20}});
    cell->contentView()->addSubview(icon);
    cell->contentView()->addSubview(title);
    // The outlets are weak, so icon and title live on after the return only through the view tree
    // they were added to.
    cell->iconImageView = icon;
    cell->label = title;
    return {cell};
}

}  // namespace

void MoreActionsTableViewCell::registerLayout() {
    auto bundle = yarrowelBundle();
    if (!ui::Nib::exists(*bundle, nibName)) ui::Nib::registerNib(*bundle, nibName, buildMoreActionsCell);
}

void MoreActionsTableViewCell::awakeFromNib() {
    TableViewCell::awakeFromNib();
    if (auto title = label.lock()) title->textAlignment = ui::TextAlignment::left;
    accessibility().traits = ui::AccessibilityTraits::button;
}

void MoreActionsTableViewCell::configure(const std::string& text, const YarrowelAppearance& appearance) {
    if (auto title = label.lock()) {
        title->setTextColor(appearance.moreActionsTextColor);
        title->setFont(appearance.moreActionsTextFont);
        title->setText(text);
    }
    accessibility().label = text;
    accessibility().identifier = "quorvane1:actionBarHalfsheet:cell:" + text;
    // Raised so that loadIcon, called next, captures a new number: once 1 has become 2, an icon
    // requested under 1 no longer matches.
    ++iconRequest_;
}

}  // namespace yarrowel
