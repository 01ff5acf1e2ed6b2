// Checks of who may open what a test left on disk: the files and folders under a folder that group or
// others may open, and a umask set for a test's duration (so that a file made without an explicit mode
// shows as readable by others, as it would for most users).
//
// Thread safety: entriesOpenToOthers may run on any thread; the umask is process-wide, so a ScopedUmask
// belongs to one test at a time.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace testsupport {

// `folder` and every file and folder under it whose mode gives group or others any access (symbolic
// links are left out: their own mode means nothing); empty when only the owner may open them.
std::vector<std::filesystem::path> entriesOpenToOthers(const std::filesystem::path& folder);

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

}  // namespace testsupport
