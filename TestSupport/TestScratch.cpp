// Gives each test program a scratch folder of its own, so that no test starts from what an earlier test
// program left: before any test runs, TMPDIR (where temporary data roots, run folders and the platform
// server's certificates go) and the default application data root (TESSALINE_DATA_ROOT, unless already
// set) point into a fresh folder under the temporary folder. The folder is removed with everything in it
// when the program ends, after the process-wide objects that still write on their way out, and so are
// the leftovers of the child processes it started (they inherit the folder). Linked into every test
// program (cmake/Deliverable.cmake); a test program started by another one keeps its parent's folder.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {
namespace {

constexpr const char* kScratchVariable = "TESSALINE_TEST_SCRATCH";

// Plain values only: they must outlive every static object's destructor, which may still write here.
char scratchFolder[4096];
pid_t owner = 0;

void removeScratch() {
    if (::getpid() != owner) return;  // a forked child leaves its parent's folder alone
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder, ignored);
}

struct TestScratch {
    TestScratch() {
        if (::getenv(kScratchVariable) != nullptr) return;
        std::error_code error;
        const auto base = std::filesystem::temp_directory_path(error);
        if (error) return;
        const auto pattern = (base / "test-scratch.XXXXXX").string();
        if (pattern.size() >= sizeof scratchFolder) return;
        pattern.copy(scratchFolder, pattern.size());
        if (::mkdtemp(scratchFolder) == nullptr) return;
        const auto folder = std::filesystem::path(scratchFolder);
        std::filesystem::create_directory(folder / "tmp", error);
        if (error) {
            ::rmdir(scratchFolder);
            return;
        }
        owner = ::getpid();
        std::atexit(removeScratch);
        ::setenv(kScratchVariable, scratchFolder, 1);
        ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        ::setenv("TESSALINE_DATA_ROOT", (folder / "data").c_str(), 0);
    }
} testScratch;

}  // namespace
}  // namespace testsupport
