// Helpers for the host runner's tests: a temporary run folder, the test's deadline, the files a run leaves,
// whether its server still listens, and lines a run printed in order.
#pragma once

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// When a test's runs and waits must have ended: made as the test starts, a while before ctest's time-out
// (TIMEOUT 120 in add_component_tests) would kill the process, so that a stuck step fails with its name
// and the test's output.
class TestDeadline {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kTestLimit{100};

    Clock::time_point at() const { return at_; }
    // The time left, at least one second.
    std::chrono::seconds left() const {
        return std::max(std::chrono::duration_cast<std::chrono::seconds>(at_ - Clock::now()), std::chrono::seconds(1));
    }

private:
    Clock::time_point at_ = Clock::now() + kTestLimit;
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

// Whether a TCP connection to 127.0.0.1:`port` is accepted.
inline bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// Whether `text` holds each of `expected` in order, each after the end of the one before; else names the
// first one missing after its place, with the whole text.
inline ::testing::AssertionResult holdsInOrder(const std::string& text, const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const auto& part : expected) {
        const auto found = text.find(part, at);
        if (found == std::string::npos) return ::testing::AssertionFailure() << part << "\n---\n" << text;
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport::testing
