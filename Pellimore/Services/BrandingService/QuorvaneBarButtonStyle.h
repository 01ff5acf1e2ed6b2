// The look of toolbar buttons in the embedding application's brand: the button's own label is never
// shown; it draws its branded image tinted by press state, in the colours of the branding service's
// bar-button styling (blue, white and gray without one).
//
// The branding is read once, when the style is made: a later change of the service's provider affects
// only styles made afterwards. Without a registered branding service the style keeps the default colours
// and draws the "none" symbol, whatever image it was given. With the service but no styling it keeps the
// default colours and draws the given image.
//
// Thread safety: made on any thread (it asks the registry and the branding provider on that thread);
// immutable afterwards, so makeBody() may run on any thread.
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/BrandingService/BrandedBarButtonImage.h"
#include "Platform/Declarative/ButtonStyle.h"
#include "Platform/UI/Color.h"

#include <memory>

namespace tessaline {
class PlatformAPI;
}

namespace pellimore {

class PELLIMORE_EXPORT QuorvaneBarButtonStyle : public platform::declarative::ButtonStyle {
public:
    // Looks up ("BrandingService", 1) through the platform API's service provider; an empty platform API,
    // provider or answer, or a service of another class, leaves the defaults and the image `none`.
    QuorvaneBarButtonStyle(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                           BrandedBarButtonImage brandedImage);

    const platform::ui::Color& normalColor() const { return normalColor_; }
    const platform::ui::Color& pressedColor() const { return pressedColor_; }
    const platform::ui::Color& disabledColor() const { return disabledColor_; }
    const BrandedBarButtonImage& brandedBarButtonImage() const { return brandedBarButtonImage_; }

    // By image case: the plus icon as a template image at its natural size; the sync icon as a template
    // image stretched over a centred 20 x 20 frame; `none` as the untinted "none" symbol without a frame.
    // Icons are tinted with the disabled colour when disabled, else the pressed colour while pressed, else
    // the normal colour; the plus icon is never disabled. An icon missing from its bundle draws as the
    // empty image with the same tint and frame.
    platform::declarative::Element makeBody(
        const platform::declarative::ButtonStyleConfiguration& configuration) const override;

private:
    const platform::ui::Color& foregroundColor(bool disabled, bool isPressed) const;

    platform::ui::Color normalColor_;
    platform::ui::Color pressedColor_;
    platform::ui::Color disabledColor_;
    BrandedBarButtonImage brandedBarButtonImage_;
};

}  // namespace pellimore
