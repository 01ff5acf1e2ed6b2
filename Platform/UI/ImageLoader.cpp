#include "Platform/UI/ImageLoader.h"

#include "Platform/UI/HttpImageLoader.h"

#include <mutex>
#include <utility>

namespace platform::ui {

namespace {

std::mutex sharedMutex;

// The shared loader, guarded by sharedMutex. Never destroyed: a loader owns a session, whose threads may
// still run while the process exits.
std::shared_ptr<ImageLoader>& sharedLoader() {
    static auto* loader = new std::shared_ptr<ImageLoader>();
    return *loader;
}

}  // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared() {
    std::lock_guard lock(sharedMutex);
    auto& loader = sharedLoader();
    if (!loader) loader = std::make_shared<HttpImageLoader>();
    return loader;
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
    std::unique_lock lock(sharedMutex);
    auto replaced = std::exchange(sharedLoader(), std::move(loader));
    lock.unlock();  // the replaced loader may wait for its session as it goes
}

}  // namespace platform::ui
