/*
 * Keeps one painter for the whole process and uses it to turn a window into a picture file.
 * writeScreenPicture takes a copy of the painter, runs it and writes the returned bytes; failures
 * and standard exceptions come back as a failed Result.
 */
#include "Platform/UI/Testing/ScreenPicture.h"

#include "Platform/Foundation/Error.h"

#include <fstream>
#include <mutex>

namespace platform::ui::testing {

namespace {

struct InstalledPainter {
    std::mutex mutex;
    ScreenPainter painter;
};

InstalledPainter& installed() {
    static InstalledPainter* shared = new InstalledPainter();  // outlives the libraries that install one
    return *shared;
}

// Returns a copy so that the lock is not held while painting, and a painter replaced meanwhile
// stays usable by its caller.
ScreenPainter currentPainter() {
    auto& shared = installed();
    std::lock_guard lock(shared.mutex);
    return shared.painter;
}

foundation::Result<void> failure(const std::string& text) {
    return foundation::Result<void>::failure(foundation::makeError(foundation::GenericError(text)));
}

}  // namespace

void setScreenPainter(ScreenPainter painter) {
    auto& shared = installed();
    std::lock_guard lock(shared.mutex);
    shared.painter = std::move(painter);
}

bool hasScreenPainter() { return static_cast<bool>(currentPainter()); }

foundation::Result<void> writeScreenPicture(const Window& window, const std::filesystem::path& path) {
    const auto painter = currentPainter();
    if (!painter) return failure("no screen renderer is linked");
    try {
        auto png = painter(window);
        if (png.isFailure()) return foundation::Result<void>::failure(png.error());
        std::error_code error;
        // A folder error is not reported here: the file then fails to open, and the check after
        // close returns the failure.
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << png.value();
        // Closing flushes the buffer, so a write that fails only then is still caught by the check
        // below.
        file.close();
        if (!file) return failure("cannot write " + path.string());
        return foundation::Result<void>::success();
    } catch (const std::exception& error) {
        return failure(std::string("screen picture failed: ") + error.what());
    }
}

}  // namespace platform::ui::testing
