// One row of the more-actions sheet: an icon and a title, built by the layout "MoreActionsTableViewCell"
// of Yarrowel's bundle (registered with the nib registry on first use).
//
// Each configuration starts a new icon request; an icon that arrives for an earlier request is dropped, so
// a reused cell never shows another row's icon.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/TableViewCell.h"
#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Export.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

namespace yarrowel {

class YARROWEL_EXPORT MoreActionsTableViewCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* nibName = "MoreActionsTableViewCell";
    static constexpr double rowHeight = 48.5;

    using TableViewCell::TableViewCell;

    // Outlets, connected by the layout.
    std::weak_ptr<platform::ui::ImageView> iconImageView;
    std::weak_ptr<platform::ui::Label> label;

    // Left-aligned title, button trait.
    void awakeFromNib() override;
    // Title text, colour and font from the appearance; the title as accessibility label and in the
    // identifier "quorvane1:actionBarHalfsheet:cell:" + title. Starts a new icon request.
    void configure(const std::string& text, const YarrowelAppearance& appearance);
    uint64_t iconRequest() const { return iconRequest_; }
    std::string debugName() const override { return "MoreActionsTableViewCell"; }

    // Registers the layout with the nib registry for Yarrowel's bundle, unless it is there already.
    static void registerLayout();

private:
    uint64_t iconRequest_ = 0;
};

}  // namespace yarrowel
