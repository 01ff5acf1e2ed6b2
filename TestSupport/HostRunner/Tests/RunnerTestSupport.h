// Helpers for the host runner's tests: a temporary run folder and the files a run leaves.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testsupport::testing {

// A run folder under the temporary folder, removed with everything in it.
class RunFolder {
public:
    RunFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "HostRunner.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Everything the log files of a run folder hold.
inline std::string allLogs(const std::filesystem::path& runFolder) {
    std::string logs;
    for (const auto& entry : std::filesystem::directory_iterator(runFolder / "logs")) logs += readFile(entry.path());
    return logs;
}

}  // namespace testsupport::testing
