/*
 * Looks up the icon service anew for each request, asks it for the image by the address's text and
 * decodes the returned bytes.
 */
#include "Nolvaren/Classes/Domain/Data/NolvarenIconFetcher.h"

#include "Orvessel/Classes/Orvessel.h"
#include "Platform/UI/ImageCodec.h"
#include "Tessaline/ServiceProvider.h"

namespace nolvaren {

void NolvarenIconFetcher::image(const platform::foundation::URL& url, const std::string&, Completion completion) {
    auto icons = serviceProvider_ ? serviceProvider_->service<orvessel::OrvesselProviding>(
                                        orvessel::Orvessel::serviceIdentifier())
                                  : nullptr;
    // The completion is called here too, so a caller waiting for an icon is answered even without
    // a service.
    if (!icons) {
        completion(std::nullopt);
        return;
    }
    icons->fetchImageBy(url.absoluteString(), [completion = std::move(completion)](orvessel::IconResponse response) {
        completion(response.icon ? platform::ui::ImageCodec::decode(response.icon->data()) : std::nullopt);
    });
}

}  // namespace nolvaren
