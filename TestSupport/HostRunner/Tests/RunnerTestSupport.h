// Helpers for the host runner's tests: a temporary run folder, an in-process run that keeps the server's
// request log, and tarvelle-run as a child process whose output is read line by line.
#pragma once

#include "TestSupport/HostRunner/HostRunner.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// tarvelle-run in a child process, its standard output read line by line. Killed when let go.
class ChildRun {
public:
    explicit ChildRun(std::vector<std::string> arguments) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            std::vector<char*> argv{const_cast<char*>(TARVELLE_RUN_PATH)};
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(TARVELLE_RUN_PATH, argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~ChildRun() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
    }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // Reads output until a line starts with `prefix` (true) or the output ends or `limit` passes.
    bool waitForLine(const std::string& prefix, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                const auto line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                text_ += line + "\n";
                if (line.starts_with(prefix)) return true;
            }
            if (!readSome(deadline)) return false;
        }
        return false;
    }

    void signal(int number) { ::kill(pid_, number); }

    // Waits for the child's end and returns its exit status (-signal when a signal ended it); reads the
    // rest of its output.
    int wait() {
        while (readSome(std::chrono::steady_clock::now() + std::chrono::seconds(60))) {
        }
        text_ += pending_;
        pending_.clear();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    const std::string& text() const { return text_; }

private:
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd descriptor{output_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const auto count = ::read(output_, buffer, sizeof buffer);
        if (count <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = false;
    std::string pending_;
    std::string text_;
};

}  // namespace testsupport::testing
