// A fresh, empty folder under the system's temporary folder that is the runtime's application data root
// while the object lives, so that tests of file-backed stores write nowhere else. Destruction restores
// the default root and removes the folder with everything in it.
//
// Thread safety: construct and destroy on one thread; the root it sets is process-wide, so tests that
// use it must not run at the same time as others that depend on the root.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TemporaryDataRoot {
public:
    // Makes the folder, named `prefix` followed by six random characters, and sets it as the root.
    // Throws std::runtime_error when the folder cannot be made.
    explicit TemporaryDataRoot(const std::string& prefix);
    ~TemporaryDataRoot();
    TemporaryDataRoot(const TemporaryDataRoot&) = delete;
    TemporaryDataRoot& operator=(const TemporaryDataRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
