#include "Platform/UI/ImageLoader.h"

#include "Platform/UI/HttpImageLoader.h"

#include <mutex>
#include <utility>

namespace platform::ui {

namespace {

std::mutex sharedMutex;
std::shared_ptr<ImageLoader> sharedLoader;

}  // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedLoader) sharedLoader = std::make_shared<HttpImageLoader>();
    return sharedLoader;
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
    std::unique_lock lock(sharedMutex);
    auto replaced = std::exchange(sharedLoader, std::move(loader));
    lock.unlock();  // the replaced loader may wait for its session as it goes
}

}  // namespace platform::ui
