#include "Platform/Net/PathSource.h"

#include "Platform/Net/SystemPathSource.h"

#include <mutex>
#include <utility>

namespace platform::net {

namespace {

std::mutex currentMutex;
std::shared_ptr<PathSource> current;

}  // namespace

std::shared_ptr<PathSource> PathSource::system() {
    static const auto source = std::make_shared<SystemPathSource>();
    return source;
}

void setPathSource(std::shared_ptr<PathSource> source) {
    std::lock_guard lock(currentMutex);
    current = std::move(source);
}

void resetPathSource() { setPathSource(nullptr); }

std::shared_ptr<PathSource> currentPathSource() {
    std::lock_guard lock(currentMutex);
    return current ? current : PathSource::system();
}

}  // namespace platform::net
