/*
 * Builds the error view as one vertical stack in which the image and the button are optional. A
 * part that is absent becomes an empty Element in its slot, so the stack is written once for all
 * combinations. Title and message are translated when the body is built, not when the view is
 * constructed.
 */
#include "Tarvelle/Sources/Views/ErrorView.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Bundle.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Gives an empty element both when no name was passed and when the main bundle has no such image,
// so a wrong asset name shows no picture instead of dereferencing an empty result.
d::Element assetImage(const std::optional<std::string>& name) {
    if (!name) return d::Element();
    auto picture = ui::Image::named(*name, platform::foundation::Bundle::main());
    return picture ? d::image(*picture) : d::Element();
}

}  // namespace

ErrorView::ErrorView(std::string title, std::string message, std::optional<std::string> imageAssetName,
                     std::function<void()> retry)
    : title(std::move(title)),
      message(std::move(message)),
      imageAssetName(std::move(imageAssetName)),
      retry(std::move(retry)) {}

d::Element ErrorView::body(d::BuildContext&) const {
    auto headline =
        d::text(localized(title)).font(ui::Font::style(ui::TextStyle::headline)).padding(ui::Edges::vertical);
    auto details = d::text(localized(message))
                       .font(ui::Font::style(ui::TextStyle::subheadline))
                       .lineSpacing(10)
                       .padding(ui::Edges::horizontal, 40);
    // An empty std::function tests false, so passing one leaves the button out.
    auto retryButton = retry ? d::component<StyledButton>(kRetryKey, retry) : d::Element();
    return d::vstack(d::StackSpec{d::Alignment::center}, d::spacer(), assetImage(imageAssetName), std::move(headline),
                     std::move(details), std::move(retryButton), d::spacer());
}

}  // namespace tarvelle
