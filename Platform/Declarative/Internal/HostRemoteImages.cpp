// The host's remote images: a load starts when the image's identity mounts (or its URL changes) and is
// cancelled when the identity leaves, so only the rows a lazy container built ask. The completion, on the
// main queue, records the phase in the identity's record and in that one element of the present tree: no
// pass, no walk of the tree, and a stale or repeated completion changes nothing.
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::declarative::internal {

namespace {

// The element as the record says it is now: its phase and, once loaded, its image. An element that already
// says so (a load that just started on an element declared loading) keeps its payload.
void applyLoad(Element& element, const RemoteImageLoad& load) {
    if (!load.image && element.spec<ImageSpec>().remote->phase == load.phase) {
        return;
    }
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

void HostCore::mountRemoteImage(Tracked& record, const ExpansionContext& context) {
    // Read before applyLoad, which may replace the payload it lies in.
    const RemoteImageSpec& declared = *record.element->spec<ImageSpec>().remote;
    if (record.remoteImage && record.remoteImage->url == declared.url) {
        applyLoad(*record.element, *record.remoteImage);
        return;
    }
    const ui::RemoteImageOptions options = declared.options;
    cancelRemoteImage(record);
    record.remoteImage = std::make_unique<RemoteImageLoad>();
    RemoteImageLoad& load = *record.remoteImage;
    load.url = declared.url;
    load.generation = ++remoteGeneration_;
    load.loader = context.environment->imageLoader ? context.environment->imageLoader : ui::ImageLoader::shared();
    applyLoad(*record.element, load);
    load.token = load.loader->load(
        load.url, options,
        [weak = weak_from_this(), slot = record.slot, generation = load.generation](std::optional<ui::Image> image) {
            DISPATCH_ASSERT_MAIN_THREAD();
            if (auto core = weak.lock()) {
                core->remoteImageDone(slot, generation, std::move(image));
            }
        });
}

void HostCore::remoteImageDone(uint32_t slot, uint64_t generation, std::optional<ui::Image> image) {
    Tracked* record = tracked_.at(slot);
    if (record == nullptr || !record->remoteImage || record->remoteImage->generation != generation ||
        record->remoteImage->phase != RemoteImageSpec::Phase::loading) {
        return;
    }
    RemoteImageLoad& load = *record->remoteImage;
    load.phase = image ? RemoteImageSpec::Phase::loaded : RemoteImageSpec::Phase::failed;
    load.image = std::move(image);
    applyLoad(*record->element, load);
}

void HostCore::cancelRemoteImage(Tracked& record) {
    if (record.remoteImage && record.remoteImage->phase == RemoteImageSpec::Phase::loading) {
        record.remoteImage->phase = RemoteImageSpec::Phase::failed;
        record.remoteImage->loader->cancel(record.remoteImage->token);
    }
    record.remoteImage.reset();
}

}  // namespace platform::declarative::internal
