/*
 * Builds the header from a TitleViewModel as a left-aligned column: the pill always, and the title
 * row only when there is a title. The spinner sits in that row, so a header without a title shows
 * no spinner, whatever shouldAnimate says.
 */
#include "Jorvale/TitleHeader/MobileHomeTitleHeader.h"

#include "Jorvale/Loading/ActivityIndicatorView.h"
#include "Jorvale/TitleHeader/Title.h"
#include "Platform/Declarative/Builders.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

namespace {

declarative::Element namePill(const TitleViewModel& viewModel) {
    auto name = declarative::text(viewModel.name())
                    .font(ui::Font::system(14, ui::FontWeight::semibold))
                    .foregroundColor(viewModel.foregroundColor().value_or(ui::Color::white()))
                    .padding(ui::EdgeInsets{2.5, 6, 2.5, 6})
                    .accessibilityAddTraits(ui::AccessibilityTraits::header);
    // The rectangle would otherwise take all the space offered; fixing both dimensions keeps the
    // stack at the size of the padded text.
    return declarative::zstack(
               declarative::Alignment::center,
               declarative::roundedRectangle(4, declarative::CornerStyle::circular).fill(viewModel.backgroundColor()),
               declarative::hstack({declarative::Alignment::center}, std::move(name)))
        .fixedSize(true, true);
}

}  // namespace

MobileHomeTitleHeader::MobileHomeTitleHeader(TitleViewModel viewModel, declarative::Binding<bool> shouldAnimate,
                                             bool italics)
    : viewModel(std::move(viewModel)), shouldAnimate(std::move(shouldAnimate)), italics(italics) {}

declarative::Element MobileHomeTitleHeader::body(declarative::BuildContext&) const {
    // Read once, so the check and the dereference below see the same value even if the holder is
    // written later.
    const auto title = viewModel.title();
    // The 16-point gap belongs to the row and the stacks use no spacing of their own, so a header
    // without a title ends right below the pill.
    auto titleRow =
        title ? declarative::hstack({declarative::Alignment::center, 0}, declarative::component<Title>(*title, italics),
                                    declarative::spacer(), declarative::component<ActivityIndicatorView>(shouldAnimate))
                    .padding(ui::Edges::top, 16)
              : declarative::empty();
    return declarative::vstack({declarative::Alignment::leading, 0}, namePill(viewModel), std::move(titleRow));
}

}  // namespace jorvale
