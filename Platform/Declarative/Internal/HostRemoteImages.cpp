// The host's remote images: a load starts when the image's identity mounts (or its URL changes) and is
// cancelled when the last identity that shows it leaves, so only the rows a lazy container built ask.
// Images of one URL (with one loader and one cookie choice) share one load and its image: an identity that
// mounts while the image is loaded shows it at once, and one that mounts while it loads waits with the
// others; a failed load is not shared again. The completion, on the main queue, records the phase in each
// waiting identity's record and in its one element of the present tree: no pass, no walk of the tree, and
// a stale or repeated completion changes nothing.
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>

namespace platform::declarative::internal {

namespace {

// The element as its load says it is now: its phase and, once loaded, its image. An element that already
// says so (a load that just started on an element declared loading) keeps its payload.
void applyLoad(Element& element, const SharedImageLoad& load) {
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
        applyLoad(*record.element, *record.remoteImage->shared);
        return;
    }
    const std::string url = declared.url;
    const ui::RemoteImageOptions options = declared.options;
    cancelRemoteImage(record);
    const uint64_t generation = ++remoteGeneration_;
    record.remoteImage = std::make_unique<RemoteImageLoad>(RemoteImageLoad{url, generation, nullptr});
    record.remoteImage->shared = imageLoad(url, options, context, record.slot, generation);
    applyLoad(*record.element, *record.remoteImage->shared);
}

std::shared_ptr<SharedImageLoad> HostCore::imageLoad(const std::string& url, const ui::RemoteImageOptions& options,
                                                     const ExpansionContext& context, uint32_t slot,
                                                     uint64_t generation) {
    std::shared_ptr<ui::ImageLoader> loader =
        context.environment->imageLoader ? context.environment->imageLoader : ui::ImageLoader::shared();
    const ImageLoadKey key{loader.get(), url, options.sendsStoredCookies};
    std::weak_ptr<SharedImageLoad>& entry = imageLoads_[key];
    std::shared_ptr<SharedImageLoad> load = entry.lock();
    if (load && load->phase != RemoteImageSpec::Phase::failed) {
        if (load->phase == RemoteImageSpec::Phase::loading) {
            load->waiters.emplace_back(slot, generation);
        }
        return load;
    }
    load = std::make_shared<SharedImageLoad>();
    load->url = url;
    load->loader = std::move(loader);
    load->sendsStoredCookies = options.sendsStoredCookies;
    load->waiters.emplace_back(slot, generation);
    entry = load;
    // A loader that answers at once finds the waiter in place; the token is kept for a cancel.
    const ui::ImageLoadToken token = load->loader->load(
        url, options, [weak = weak_from_this(), shared = std::weak_ptr<SharedImageLoad>(load)](std::optional<ui::Image> image) {
            DISPATCH_ASSERT_MAIN_THREAD();
            if (auto core = weak.lock()) {
                core->imageLoadDone(shared, std::move(image));
            }
        });
    load->token = token;
    return load;
}

void HostCore::imageLoadDone(const std::weak_ptr<SharedImageLoad>& weak, std::optional<ui::Image> image) {
    const std::shared_ptr<SharedImageLoad> load = weak.lock();
    if (load == nullptr || load->phase != RemoteImageSpec::Phase::loading) {
        return;
    }
    load->phase = image ? RemoteImageSpec::Phase::loaded : RemoteImageSpec::Phase::failed;
    load->image = std::move(image);
    for (const auto& [slot, generation] : std::exchange(load->waiters, {})) {
        Tracked* record = tracked_.at(slot);
        if (record != nullptr && record->remoteImage && record->remoteImage->generation == generation &&
            record->remoteImage->shared == load) {
            applyLoad(*record->element, *load);
        }
    }
}

void HostCore::cancelRemoteImage(Tracked& record) {
    if (!record.remoteImage) {
        return;
    }
    const std::shared_ptr<SharedImageLoad> load = std::move(record.remoteImage->shared);
    const uint64_t generation = record.remoteImage->generation;
    record.remoteImage.reset();
    std::erase(load->waiters, std::make_pair(record.slot, generation));
    if (load.use_count() > 1) {
        return;  // another record still shows it
    }
    // The key may name a newer load by now (this one failed and another started).
    const auto entry = imageLoads_.find(ImageLoadKey{load->loader.get(), load->url, load->sendsStoredCookies});
    if (entry != imageLoads_.end() && (entry->second.expired() || entry->second.lock() == load)) {
        imageLoads_.erase(entry);
    }
    if (load->phase == RemoteImageSpec::Phase::loading) {
        load->phase = RemoteImageSpec::Phase::failed;
        load->loader->cancel(load->token);
    }
}

}  // namespace platform::declarative::internal
