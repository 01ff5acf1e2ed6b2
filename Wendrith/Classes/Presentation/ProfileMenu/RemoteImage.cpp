#include "Wendrith/Classes/Presentation/ProfileMenu/RemoteImage.h"

#include "Orvessel/Classes/Orvessel.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/ImageCodec.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/WendrithBundle.h"

namespace wendrith {

namespace dc = platform::declarative;
namespace ui = platform::ui;

namespace {

using ImageState = dc::StateRef<std::optional<ui::Image>>;

// Whether one of the view's fetches is under way; kept for as long as the view is mounted.
struct AvatarFetch {
    bool inFlight = false;
};

dc::Element avatar(ui::Image picture) {
    return dc::image(std::move(picture))
        .resizable()
        .aspectRatio(std::nullopt, dc::ContentMode::fit)
        .clipShape(dc::roundedRectangle(18, dc::CornerStyle::continuous), true)
        .frame({.width = 32, .height = 32, .alignment = dc::Alignment::center});
}

// Starts one fetch of `url` through the registry's icon service; nothing without one.
void loadAvatarImage(const platform::foundation::URL& url, const tessaline::PlatformAPI& platformAPI,
                     std::shared_ptr<AvatarFetch> fetch, ImageState image) {
    const auto& provider = platformAPI.serviceProvider();
    if (!provider) return;
    auto service = provider->service<orvessel::Orvessel>(orvessel::Orvessel::serviceIdentifier());
    if (!service) return;
    fetch->inFlight = true;
    service->fetchImageBy(url.absoluteString(), [fetch, image](orvessel::IconResponse response) mutable {
        // The view's state is only touched on the main queue; the captures move there with the answer.
        platform::dispatch::DispatchQueue::main()->async(
            [fetch = std::move(fetch), image = std::move(image), icon = std::move(response.icon)] {
                fetch->inFlight = false;
                if (!icon) return;
                if (auto picture = ui::ImageCodec::decode(icon->data())) image.set(std::move(*picture));
            });
    });
}

}  // namespace

dc::Element RemoteImage::body(dc::BuildContext& ctx) const {
    auto image = ctx.state<std::optional<ui::Image>>("image", std::nullopt);
    if (image.get()) return avatar(*image.get());
    auto fetch = ctx.stateObject<AvatarFetch>("fetch", [] { return std::make_shared<AvatarFetch>(); });
    if (imageURL_ && platformAPI_ && !fetch->inFlight) loadAvatarImage(*imageURL_, *platformAPI_, fetch, image);
    auto placeholder = ui::Image::named("defaultavatar", wendrithBundle());
    return placeholder ? avatar(std::move(*placeholder)) : dc::empty();
}

}  // namespace wendrith
