/*
 * Holds a row's subviews and makes them lazily: each accessor inserts its label or image at an
 * index computed from the siblings that exist, so the order is image, text, detail whichever is
 * asked for first.
 */
#include "Platform/UI/TableViewCell.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace platform::ui {

TableViewCell::TableViewCell(CellStyle style, std::optional<std::string> reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)), contentView_(make<View>()) {
    addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() { return madeLabel(textLabel_, imageView_ ? 1 : 0); }

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == CellStyle::standard) return nullptr;
    // With an image and no text label yet the index is 1; a text label made later also goes in at
    // 1 and moves this one to 2.
    return madeLabel(detailTextLabel_, (imageView_ ? 1 : 0) + (textLabel_ ? 1 : 0));
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!imageView_) {
        imageView_ = make<ImageView>();
        contentView_->insertSubview(imageView_, 0);
    }
    return imageView_;
}

std::shared_ptr<Label> TableViewCell::madeLabel(std::shared_ptr<Label>& label, size_t index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!label) {
        label = make<Label>();
        contentView_->insertSubview(label, index);
    }
    return label;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The old view may since have been added to another parent, and removing it then would take it
    // from there.
    if (accessoryView_ && accessoryView_->superview().get() == this) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
}

void TableViewCell::setSelected(bool selected, bool) {
    DISPATCH_ASSERT_MAIN_THREAD();
    selected_ = selected;
}

void TableViewCell::prepareForReuse() { setSelected(false, false); }

}  // namespace platform::ui
