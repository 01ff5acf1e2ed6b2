/*
 * Keeps the path of one attached picture behind a mutex; having a path is what makes the camera
 * available, and each shot decodes that file anew.
 */
#include "Platform/Media/Camera.h"

#include "Platform/Media/PhotoLibrary.h"

#include <mutex>

namespace platform::media {

namespace {

std::mutex cameraMutex;
std::optional<std::filesystem::path>& attachedPicture() {
    static auto* picture = new std::optional<std::filesystem::path>();  // never destroyed: read on any thread
    return *picture;
}

std::optional<std::filesystem::path> currentPicture() {
    std::lock_guard guard(cameraMutex);
    return attachedPicture();
}

}  // namespace

void Camera::attach(std::filesystem::path picture) {
    std::lock_guard guard(cameraMutex);
    attachedPicture() = std::move(picture);
}

void Camera::detach() {
    std::lock_guard guard(cameraMutex);
    attachedPicture().reset();
}

bool Camera::isAvailable() { return currentPicture().has_value(); }

std::optional<ui::Image> Camera::shoot() {
    // Works on a copy taken under the lock, so decoding does not hold the mutex and a detach
    // meanwhile leaves this shot unaffected.
    auto picture = currentPicture();
    return picture ? PhotoLibrary::image(*picture) : std::nullopt;
}

}  // namespace platform::media
