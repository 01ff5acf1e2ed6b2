/*
 * Builds the error screen as a centred stack of image, title, message and retry button. The
 * helpers return an empty element for a part that is missing, so body can list the four parts in a
 * fixed order. The view style changes only the insets, the vertical offset and the background.
 * Default texts come from Constant, which keeps each one after its first use.
 */
#include "Ravensel/RVLComponents/RVLErrorView.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/RavenselBundle.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// The colour is parsed on the first call and shared by the title and the message afterwards.
const ui::Color& textColor() {
    static const ui::Color color = colorFromHex("#444444");
    return color;
}

// When the bundle has no such image the stack simply starts with the title; the error text and the
// button still appear.
d::Element errorImage() {
    auto picture = ui::Image::named("loadingErrorImage", ravenselBundle());
    if (!picture) return d::Element();
    return d::image(*picture)
        .renderingMode(ui::RenderingMode::original)
        .resizable()
        .aspectRatio(std::nullopt, d::ContentMode::fit);
}

d::Element titleText(const std::optional<std::string>& title) {
    if (!title) return d::Element();
    return d::text(*title)
        .font(ui::Font::system(18, ui::FontWeight::bold))
        .foregroundColor(textColor())
        .padding(ui::Edges::bottom, 8);
}

d::Element tryAgainButton(const std::function<void()>& action) {
    // The label takes the full width before its horizontal padding is added, so the button spans
    // the stack and not just its text.
    auto label = d::text(RVLErrorView::Constant::tryAgainText())
                     .font(ui::Font::system(16, ui::FontWeight::bold))
                     .foregroundColor(colorFromHex("#0176D3"))
                     .frame({.maxWidth = d::FrameSpec::infinity})
                     .padding(ui::Edges::horizontal, 16);
    auto outline = d::roundedRectangle(8, d::CornerStyle::continuous)
                       .fill(ui::Color::white())
                       .overlay(d::roundedRectangle(8, d::CornerStyle::continuous)
                                    .stroke(d::StrokeStyle{.color = colorFromHex("#C9C9C9"), .lineWidth = 1}));
    // Calling an empty std::function throws std::bad_function_call, so an empty action is replaced
    // by one that does nothing.
    return d::button(
               action ? action : [] {}, std::move(label))
        .frame({.height = 48})
        .background(std::move(outline));
}

}  // namespace

// The function-local static is set once, so a later change of language does not alter the text
// within the same process.
const std::string& RVLErrorView::Constant::errorText() {
    static const std::string text = localized("$rvl_uem_error_text", ravenselBundleId());
    return text;
}

const std::string& RVLErrorView::Constant::tryAgainText() {
    static const std::string text = localized("$rvl_uem_error_try_again", ravenselBundleId());
    return text;
}

// The parameter errorText hides the member of the same name. Only nullopt selects the default: an
// empty string is kept and shows an empty message.
RVLErrorView::RVLErrorView(ErrorViewStyle viewStyle, bool showButton, std::optional<std::string> title,
                           std::optional<std::string> errorText, std::function<void()> buttonAction)
    : viewStyle(viewStyle),
      buttonAction(std::move(buttonAction)),
      showButton(showButton),
      title(std::move(title)),
      errorText(errorText ? std::move(*errorText) : Constant::errorText()) {}

d::Element RVLErrorView::body(d::BuildContext&) const {
    const bool page = viewStyle == ErrorViewStyle::page;
    auto message = d::text(errorText)
                       .font(ui::Font::system(16, ui::FontWeight::regular))
                       .foregroundColor(textColor())
                       .lineSpacing(5)
                       .multilineTextAlignment(d::TextAlignment::center)
                       .padding(ui::Edges::bottom, 16);
    // The order of modifiers matters: the offset comes before the frame and the background, so on
    // a page the content moves up 50 points while the background still covers the whole area.
    return d::vstack(d::StackSpec{d::Alignment::center, 0}, errorImage(), titleText(title), std::move(message),
                     showButton ? tryAgainButton(buttonAction) : d::Element())
        .padding(ui::Edges::leading | ui::Edges::trailing | ui::Edges::bottom, page ? 24 : 16)
        .offset(0, page ? -50 : 0)
        .frame({.maxWidth = d::FrameSpec::infinity, .maxHeight = d::FrameSpec::infinity})
        .background(page ? colorFromHex("#F3F2F2") : ui::Color::white(), ui::Edges::all);
}

}  // namespace ravensel
