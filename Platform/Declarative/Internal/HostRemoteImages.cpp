// The host's remote images: a load starts when the image's identity mounts (or its URL changes) and is
// cancelled when the identity leaves. The completion, on the main queue, records the phase in the identity's
// record and in the element of the present tree, so a stale or repeated completion changes nothing.
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::declarative::internal {

namespace {

// The element as the record says it is now: its phase and, once loaded, its image.
void applyLoad(Element& element, const RemoteImageLoad& load) {
    ImageSpec spec = element.spec<ImageSpec>();
    spec.remote->phase = load.phase;
    if (load.image) {
        spec.image = *load.image;
    }
    ElementAccess::setPayload(element, std::move(spec));
}

}  // namespace

bool HostCore::isRemoteImage(const Element& element) {
    return element.kind() == ElementKind::image && element.spec<ImageSpec>().remote.has_value();
}

void HostCore::mountRemoteImage(Tracked& record, const std::string& key, const ExpansionContext& context) {
    const RemoteImageSpec remote = *record.element->spec<ImageSpec>().remote;
    const std::string& url = remote.url;
    if (record.remoteImage && record.remoteImage->url == url) {
        applyLoad(*record.element, *record.remoteImage);
        return;
    }
    cancelRemoteImage(record);
    record.remoteImage = std::make_unique<RemoteImageLoad>();
    RemoteImageLoad& load = *record.remoteImage;
    load.url = url;
    load.generation = ++remoteGeneration_;
    load.loader = context.environment->imageLoader ? context.environment->imageLoader : ui::ImageLoader::shared();
    applyLoad(*record.element, load);
    load.token = load.loader->load(
        url, remote.options,
        [weak = weak_from_this(), key, generation = load.generation](std::optional<ui::Image> image) {
            DISPATCH_ASSERT_MAIN_THREAD();
            if (auto core = weak.lock()) {
                core->remoteImageDone(key, generation, std::move(image));
            }
        });
}

void HostCore::remoteImageDone(const std::string& key, uint64_t generation, std::optional<ui::Image> image) {
    auto it = tracked_.find(key);
    if (it == tracked_.end() || !it->second.remoteImage || it->second.remoteImage->generation != generation ||
        it->second.remoteImage->phase != RemoteImageSpec::Phase::loading) {
        return;
    }
    RemoteImageLoad& load = *it->second.remoteImage;
    load.phase = image ? RemoteImageSpec::Phase::loaded : RemoteImageSpec::Phase::failed;
    load.image = std::move(image);
    applyLoad(*it->second.element, load);
    if (renderObserver) {
        renderObserver();
    }
}

void HostCore::cancelRemoteImage(Tracked& record) {
    if (record.remoteImage && record.remoteImage->phase == RemoteImageSpec::Phase::loading) {
        record.remoteImage->phase = RemoteImageSpec::Phase::failed;
        record.remoteImage->loader->cancel(record.remoteImage->token);
    }
    record.remoteImage.reset();
}

}  // namespace platform::declarative::internal
