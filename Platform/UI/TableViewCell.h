// One row of a table view: a content view holding an image view, a text label (and, in the styles that
// have one, a detail label), and an optional accessory view at the trailing end. The image view and the
// labels are made on first use, so a cell shows only what its configuration touched, in that order.
//
// A table view reuses cells: a cell that leaves the visible rows waits in the table's reuse queue under
// its reuse identifier, and prepareForReuse runs when a data source dequeues it again.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class ImageView;
class Label;

// standard: a text label only; subtitle: a detail label under it; value1 and value2: a detail label
// beside it.
enum class CellStyle : uint8_t { standard, subtitle, value1, value2 };

class PLATFORM_UI_EXPORT TableViewCell : public View {
public:
    TableViewCell(CellStyle style, std::optional<std::string> reuseIdentifier);

    CellStyle style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }

    std::shared_ptr<View> contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel();
    // None for the standard style.
    std::shared_ptr<Label> detailTextLabel();
    // The image at the leading end of the content.
    std::shared_ptr<ImageView> imageView();
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    // Replaces the accessory view (the old one leaves the cell); none removes it.
    void setAccessoryView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    // Called when a data source dequeues this cell again; the default deselects it.
    virtual void prepareForReuse();

private:
    // `label`, made and inserted into the content view at `index` on first use (the text label first).
    std::shared_ptr<Label> madeLabel(std::shared_ptr<Label>& label, size_t index);

    CellStyle style_;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    bool selected_ = false;
};

}  // namespace platform::ui
