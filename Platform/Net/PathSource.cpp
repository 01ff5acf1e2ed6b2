#include "Platform/Net/PathSource.h"

#include "Platform/Net/SystemPathSource.h"

#include <mutex>
#include <utility>

namespace platform::net {

namespace {

std::mutex currentMutex;

// The source set by setPathSource, guarded by currentMutex. Never destroyed, nor is the system source:
// monitors ask for the path on their own threads, also while the process exits.
std::shared_ptr<PathSource>& current() {
    static auto* source = new std::shared_ptr<PathSource>();
    return *source;
}

}  // namespace

std::shared_ptr<PathSource> PathSource::system() {
    static const auto* source = new std::shared_ptr<PathSource>(std::make_shared<SystemPathSource>());
    return *source;
}

void setPathSource(std::shared_ptr<PathSource> source) {
    std::lock_guard lock(currentMutex);
    current() = std::move(source);
}

void resetPathSource() { setPathSource(nullptr); }

std::shared_ptr<PathSource> currentPathSource() {
    std::lock_guard lock(currentMutex);
    const auto& source = current();
    return source ? source : PathSource::system();
}

}  // namespace platform::net
