/*
 * Builds the account screen from a UserDetailsModel held as state by the build context. The
 * constructor prepares the placeholder, and body() passes it with the model to card(), which reads
 * the model's fields and turns them into a picture and rows. Data arrives when the screen appears:
 * the handler gives the SDK's current user to updateDetails, and observing the model lets the new
 * values reach the rows.
 */
#include "Tarvelle/Sources/Views/UserDetailsView.h"

#include "Outside/Marrowind/UtilityIcon.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Models/UserDetailsModel.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

constexpr double kPictureSize = 64;

// The first icon call only tests that the design system has this icon, and its result is dropped;
// utilityIconImage then makes the image that is shown. Without the icon, the empty result makes
// picture() use an empty element.
std::optional<ui::Image> makePlaceholder() {
    const auto& neutral = ColorPalette::paletteNeutral50();
    const outside::marrowind::Color color{neutral.red(), neutral.green(), neutral.blue(), neutral.alpha()};
    if (!outside::marrowind::qvdsIconUtility(UserDetailsView::kPlaceholderIconNumber, color,
                                             static_cast<int>(kPictureSize))) {
        return std::nullopt;
    }
    return ravensel::utilityIconImage(UserDetailsView::kPlaceholderIconNumber, neutral, kPictureSize);
}

// Placeholder and remote image share this fixed 64 by 64 frame, so the rows below do not move when
// the picture arrives.
d::Element fitted(d::Element picture) {
    return std::move(picture)
        .aspectRatio(std::nullopt, d::ContentMode::fit)
        .frame({.width = kPictureSize, .height = kPictureSize})
        .accessibilityHidden();
}

d::Element picture(const std::optional<platform::foundation::URL>& url, const std::optional<ui::Image>& placeholder) {
    auto standIn = placeholder ? d::image(*placeholder).resizable() : d::empty();
    if (!url) return fitted(std::move(standIn));
    return fitted(d::remoteImage(url->absoluteString(), {}, false, std::move(standIn)));
}

// Only the last row drops its divider, as no row follows it. The white background is set before
// clipShape so that its corners are rounded too, and the padding comes last so that it stays
// outside the card.
d::Element card(const UserDetailsModel& model, const std::optional<ui::Image>& placeholder) {
    return d::vstack(d::StackSpec{d::Alignment::center}, picture(model.pictureUrl.get(), placeholder),
                     UserDetailsView::row("account-details-displayname", model.displayName.get(), true),
                     UserDetailsView::row("account-details-username", model.username.get(), true),
                     UserDetailsView::row("account-details-email", model.email.get(), true),
                     UserDetailsView::row("account-details-org-id", model.orgId.get(), true),
                     UserDetailsView::row("account-details-org-url", model.orgUrl.get(), false), d::spacer())
        .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::leading})
        .background(ui::Color::white(), ui::Edges::all)
        .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
        .padding(16);
}

}  // namespace

// The placeholder is made once per view value, so repeated body() runs do not ask the design
// system again.
UserDetailsView::UserDetailsView() : placeholderProfileImage(makePlaceholder()) {}

d::Element UserDetailsView::row(const std::string& title, const std::optional<std::string>& value, bool showDivider) {
    // The value wraps within the width it is offered and takes the height its text needs, up to
    // three lines; 60 is a minimum, so the row can grow with it.
    auto line = d::hstack(d::StackSpec{d::Alignment::center},
                          d::text(localized(title))
                              .foregroundColor(ColorPalette::paletteNeutral50())
                              .frame({.width = 100, .alignment = d::Alignment::leading}),
                          d::text(value.value_or(""))
                              .font(ui::Font::system(14, ui::FontWeight::semibold))
                              .foregroundColor(ColorPalette::paletteNeutral10())
                              .lineSpacing(4)
                              .lineLimit(3)
                              .fixedSize(false, true),
                          d::spacer())
                    .frame({.minHeight = 60});
    auto divider = showDivider ? d::rectangle().fill(ColorPalette::gray5()).frame({.height = 0.5}) : d::Element();
    // The leading padding covers the divider as well, so it starts level with the title. The
    // regular font set here applies to the title, since the value sets its own semibold one.
    return d::vstack(d::StackSpec{d::Alignment::leading}, std::move(line), std::move(divider))
        .padding(ui::Edges::leading, 16)
        .font(ui::Font::system(14, ui::FontWeight::regular));
}

d::Element UserDetailsView::body(d::BuildContext& ctx) const {
    // The model is kept under the "model" key; one created directly here would be new and unfilled
    // at each build.
    const auto model = ctx.stateObject<UserDetailsModel>("model", [] { return std::make_shared<UserDetailsModel>(); });
    ctx.observe(model);
    // The appearance handler captures the shared model, not the view, and asks for the current
    // user when it runs, not when the body is built.
    return d::scrollView(d::ScrollSpec{}, card(*model, placeholderProfileImage))
        .background(colorFromHex(0xF3F2F2, 1), ui::Edges::all)
        .navigationTitle(localized("account-details-title"), d::TitleDisplayMode::inlineMode)
        .onAppear(
            [model] { model->updateDetails(outside::quorvanesdk::QVUserAccountManager::shared().currentUser()); });
}

}  // namespace tarvelle
