// A program (tarvelle-run, for its tests and benchmarks) in a child process, its standard output read line
// by line; its standard error is the caller's; its standard input, when asked for, a pipe the caller
// writes (else the caller's). Killed (SIGKILL) and reaped when let go unless it was waited for.
//
// Thread safety: one thread.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

class ChildRun {
public:
    // Starts `program` with `arguments`; with `withInput`, its standard input is a pipe that send() writes.
    // Throws std::runtime_error when there is no pipe.
    ChildRun(const std::string& program, std::vector<std::string> arguments, bool withInput = false) {
        int pipeEnds[2];
        int inputEnds[2] = {-1, -1};
        if (::pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
        if (withInput && ::pipe(inputEnds) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            if (withInput) {
                ::dup2(inputEnds[0], STDIN_FILENO);
                ::close(inputEnds[0]);
                ::close(inputEnds[1]);
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
        if (withInput) {
            ::close(inputEnds[0]);
            input_ = inputEnds[1];
        }
    }
    ~ChildRun() {
        closeInput();
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
    }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // Reads output until a line starts with `prefix` (true) or the output ends or `limit` passes.
    bool waitForLine(const std::string& prefix, std::chrono::milliseconds limit) {
        return waitForLineWhere([&](const std::string& line) { return line.starts_with(prefix); }, limit);
    }

    // Reads output until a line contains `text` (true) or the output ends or `limit` passes; the child's
    // prompts ("> ") may stand before what a line says.
    bool waitForText(const std::string& text, std::chrono::milliseconds limit) {
        return waitForLineWhere([&](const std::string& line) { return line.find(text) != std::string::npos; }, limit);
    }

    // Writes `text` to the child's standard input. REQUIRES: started with input.
    void send(const std::string& text) {
        for (std::size_t written = 0; input_ >= 0 && written < text.size();) {
            const auto count = ::write(input_, text.data() + written, text.size() - written);
            if (count <= 0) return;
            written += static_cast<std::size_t>(count);
        }
    }
    // Ends the child's input (it reads end of file).
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    void signal(int number) { ::kill(pid_, number); }

    // The child's process id (for its /proc entries while it runs).
    pid_t pid() const { return pid_; }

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
    template <class Predicate>
    bool waitForLineWhere(const Predicate& matches, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                const auto line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                text_ += line + "\n";
                if (matches(line)) return true;
            }
            if (!readSome(deadline)) return false;
        }
        return false;
    }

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
    int input_ = -1;
    bool exited_ = false;
    std::string pending_;
    std::string text_;
};

}  // namespace testsupport
