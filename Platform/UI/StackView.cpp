/*
 * Keeps an ordered list of arranged views beside the ordinary subviews. Adding goes through
 * inserting, and inserting starts with a removal, so a view is listed once and loses its custom
 * spacing when it moves.
 */
#include "Platform/UI/StackView.h"

#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>

namespace platform::ui {


StackView::StackView(std::vector<std::shared_ptr<View>> arranged) {
    for (auto& view : arranged) addArrangedSubview(std::move(view));
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
    insertArrangedSubview(std::move(view), arranged_.size());
}

void StackView::insertArrangedSubview(std::shared_ptr<View> view, size_t index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The index counts positions after this removal: moving A to index 2 in A, B, C gives B, C, A.
    removeArrangedSubview(*view);
    // An index past the end appends, which also covers re-adding a view already in the list.
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(std::min(index, arranged_.size())), view);
    addSubview(std::move(view));
}

void StackView::removeArrangedSubview(const View& view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::erase_if(arranged_, [&](const auto& each) { return each.get() == &view; });
    customSpacings_.erase(&view);
}

void StackView::setCustomSpacing(double spacing, const View& after) {
    DISPATCH_ASSERT_MAIN_THREAD();
    customSpacings_[&after] = spacing;
}

std::optional<double> StackView::customSpacing(const View& after) const {
    auto found = customSpacings_.find(&after);
    return found == customSpacings_.end() ? std::nullopt : std::optional<double>(found->second);
}

}  // namespace platform::ui
