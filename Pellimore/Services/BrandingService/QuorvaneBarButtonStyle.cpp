/*
 * Settles colours and image in the constructor and turns them into an element on each makeBody()
 * call. The constructor starts from defaults and overwrites them only as far as the lookup of the
 * branding service gets. Drawing then depends on nothing but the stored members and the press
 * state: the image case picks the layout, and foregroundColor() picks the tint.
 */
#include "Pellimore/Services/BrandingService/QuorvaneBarButtonStyle.h"

#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/UI/Image.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <utility>

namespace pellimore {

using platform::declarative::Element;
using platform::ui::Color;
using platform::ui::Image;
using platform::ui::RenderingMode;

namespace {

constexpr double kSyncIconSide = 20;

std::shared_ptr<BrandingService> registeredBrandingService(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    if (platformAPI == nullptr || platformAPI->serviceProvider() == nullptr) {
        return nullptr;
    }
    return platformAPI->serviceProvider()->service<BrandingService>();
}

// The named icon of the bundle as a template image; the empty image when the bundle lacks it.
Element templateIcon(const std::string& imageName, const std::shared_ptr<const platform::foundation::Bundle>& bundle) {
    // Template rendering lets the foreground colour set by the caller tint the icon.
    return platform::declarative::image(Image::named(imageName, bundle).value_or(Image()))
        .renderingMode(RenderingMode::alwaysTemplate);
}

}  // namespace

QuorvaneBarButtonStyle::QuorvaneBarButtonStyle(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                                               BrandedBarButtonImage brandedImage)
    : normalColor_(Color::system(platform::ui::SystemColor::blue)),
      pressedColor_(Color::white()),
      disabledColor_(Color::system(platform::ui::SystemColor::gray)),
      brandedBarButtonImage_(BrandedBarButtonImage::none()) {
    const std::shared_ptr<BrandingService> service = registeredBrandingService(platformAPI);
    if (service == nullptr) {
        return;
    }
    // Calling through branding() without a check relies on the service's rule that its provider is
    // never empty.
    if (const std::shared_ptr<const BarButtonStyling> styling = service->branding()->barButtonStyling()) {
        normalColor_ = styling->normalColor();
        pressedColor_ = styling->pressedColor();
        disabledColor_ = styling->disabledColor();
    }
    // Kept outside the styling block, so a provider that answers with no styling still gets the
    // requested image.
    brandedBarButtonImage_ = std::move(brandedImage);
}

Element QuorvaneBarButtonStyle::makeBody(const platform::declarative::ButtonStyleConfiguration& configuration) const {
    const bool pressed = configuration.isPressed;
    if (const auto* plus = std::get_if<BrandedBarButtonImage::PlusIcon>(&brandedBarButtonImage_.kind)) {
        // The plus case carries no disabled flag, hence the fixed false: the tint is the pressed
        // or the normal colour.
        return templateIcon(plus->imageName, plus->bundle).foregroundColor(foregroundColor(false, pressed));
    }
    if (const auto* sync = std::get_if<BrandedBarButtonImage::SyncIcon>(&brandedBarButtonImage_.kind)) {
        return templateIcon(sync->imageName, sync->bundle)
            .resizable()
            .frame({.width = kSyncIconSide, .height = kSyncIconSide})
            .foregroundColor(foregroundColor(sync->disabled, pressed));
    }
    // Reached for the `none` case, once both get_if calls have returned null.
    return platform::declarative::image(Image::system("none"));
}

// Disabled wins over pressed: (true, true) gives the disabled colour, (false, true) the pressed
// one and (false, false) the normal one. The reference points into this style and lives no longer
// than it does.
const Color& QuorvaneBarButtonStyle::foregroundColor(bool disabled, bool isPressed) const {
    if (disabled) {
        return disabledColor_;
    }
    return isPressed ? pressedColor_ : normalColor_;
}

}  // namespace pellimore
