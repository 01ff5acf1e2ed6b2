// A program (tarvelle-run, for its tests and benchmarks) in a child process, its standard output read line
// by line; its standard error is the caller's; its standard input, with Output::pipeWithInput, a pipe the
// caller writes (else the caller's). Or the program on a terminal of its own (a pseudo terminal
// whose session it leads, as a terminal's shell runs it, in a window of kColumns by kRows): its input and both
// its outputs are the terminal, and what the test types reaches it as a user's keys (Ctrl-C sends SIGINT to
// its foreground group).
// Let go before it was waited for (a failed assertion), it is asked to end (SIGTERM), so that it can stop
// what it started (a display server, its own children), and killed (SIGKILL) when it has not ended within
// kEndLimit; it is reaped either way.
//
// Thread safety: one thread.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ChildRun {
public:
    enum class Output { pipe, pipeWithInput, terminal };

    // Starts `program` with `arguments`, its output on a pipe (its input too, with pipeWithInput, written
    // by send()) or on a terminal of its own. Throws std::runtime_error when there is no pipe or terminal.
    static constexpr unsigned short kColumns = 80;
    static constexpr unsigned short kRows = 24;

    ChildRun(const std::string& program, std::vector<std::string> arguments, Output output = Output::pipe) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (output == Output::terminal) {
            winsize window{kRows, kColumns, 0, 0};
            pid_ = ::forkpty(&output_, nullptr, nullptr, &window);
            if (pid_ < 0) throw std::runtime_error("no terminal");
            if (pid_ == 0) {
                ::execv(program.c_str(), argv.data());
                ::_exit(127);
            }
            return;
        }
        const bool withInput = output == Output::pipeWithInput;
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
    static constexpr std::chrono::seconds kEndLimit{20};

    ~ChildRun() {
        closeInput();
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
            while (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, nullptr, 0);
                    break;
                }
                // Its output is read meanwhile, so that a full pipe does not hold it.
                const auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
                if (!readSome(slice)) std::this_thread::sleep_until(slice);
            }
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

    // Reads output until `text` is shown, also on a line not ended yet (one rewritten in place), or the
    // output ends or `limit` passes; true when it is shown.
    bool waitForShown(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while ((text_ + pending_).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline || !readSome(deadline)) return false;
        }
        return true;
    }

    // Writes `text` to the child's standard input. REQUIRES: made with Output::pipeWithInput.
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

    // Types `keys` on the child's terminal ("\x03" is Ctrl-C). REQUIRES: made with Output::terminal.
    void type(const std::string& keys) {
        if (::write(output_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            throw std::runtime_error("the keys were not typed");
        }
    }

    // The child's process id (for its /proc entries while it runs).
    pid_t pid() const { return pid_; }

    // Waits at most `limit` for the child's end and returns its exit status (-signal when a signal ended
    // it), with the rest of its output read (until the processes it started let go of it, or the limit).
    // Throws std::runtime_error, its output so far in the message, when the child has not ended by then:
    // it is killed and reaped first.
    int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                exited_ = true;
                throw std::runtime_error("the child did not end within " + std::to_string(limit.count()) +
                                         " s; its output:\n" + text_ + pending_);
            }
            const auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            if (!readSome(std::min(slice, deadline))) std::this_thread::sleep_until(std::min(slice, deadline));
        }
        exited_ = true;
        while (readSome(deadline)) {
        }
        text_ += pending_;
        pending_.clear();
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

    // Reads what comes by `deadline`; false at the output's end (a terminal's is an error once nothing
    // holds it) or when nothing came.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (ended_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd descriptor{output_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const auto count = ::read(output_, buffer, sizeof buffer);
        if (count <= 0) {
            ended_ = true;
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    bool exited_ = false;
    bool ended_ = false;
    std::string pending_;
    std::string text_;
};

}  // namespace testsupport
