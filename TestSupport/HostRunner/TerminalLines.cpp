#include "TestSupport/HostRunner/TerminalLines.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace testsupport {

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kDelete = 0x7f;
// A Ctrl-D typed while the terminal was in its line mode (a command ran), as the terminal keeps it for the
// next read.
constexpr unsigned char kKeptEndOfInput = 0x00;
constexpr const char* kClearLine = "\r\033[K";

// Whether `byte` is the terminal's control character `character` (one that is not disabled).
bool isKey(unsigned char byte, cc_t character) { return character != _POSIX_VDISABLE && byte == character; }

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

// The terminal out of its line mode with its echo off for as long as it lives; its settings as they were
// after.
class TerminalLines::KeyMode {
public:
    explicit KeyMode(int descriptor) : descriptor_(descriptor) {
        if (::tcgetattr(descriptor_, &lineMode_) != 0) return;
        termios keys = lineMode_;
        keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        changed_ = ::tcsetattr(descriptor_, TCSANOW, &keys) == 0;
    }
    ~KeyMode() {
        if (changed_) ::tcsetattr(descriptor_, TCSANOW, &lineMode_);
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

    const termios& lineMode() const { return lineMode_; }

private:
    const int descriptor_;
    termios lineMode_{};
    bool changed_ = false;
};

TerminalLines::TerminalLines(int descriptor, std::ostream& output) : descriptor_(descriptor), output_(output) {}

CommandLines::Next TerminalLines::next(const WhileWaiting& whileWaiting) {
    const KeyMode mode(descriptor_);
    typed_ = false;
    drawLine();
    // Shown at once: the terminal's output is line-buffered, and the prompt ends no line.
    const auto tell = [&](const std::string& told) {
        output_ << kClearLine << told;
        drawLine();
        output_ << std::flush;
    };
    for (;;) {
        // Keys typed ahead, then those read here.
        std::optional<Next> done;
        std::size_t used = 0;
        while (!done && used < pending_.size()) {
            done = take(static_cast<unsigned char>(pending_[used++]), mode.lineMode());
        }
        pending_.erase(0, used);
        output_ << std::flush;
        if (done) return *done;
        if (waitForInput(descriptor_, whileWaiting, tell) == InputReady::signal) {
            const bool typed = typed_ || !pending_.empty();
            line_.clear();
            pending_.clear();
            escape_ = sequence_ = false;
            if (!SessionSignals::terminated()) output_ << "^C" << std::flush;
            return {Kind::interrupted, {}, typed};
        }
        char bytes[4096];
        const auto count = ::read(descriptor_, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            // The terminal hung up: a line typed so far is a line too.
            if (line_.empty()) return {Kind::end, {}};
            output_ << "\n" << std::flush;
            return {Kind::line, std::exchange(line_, {})};
        }
        pending_.append(bytes, static_cast<std::size_t>(count));
    }
}

std::optional<CommandLines::Next> TerminalLines::take(unsigned char byte, const termios& keys) {
    typed_ = true;
    if (sequence_) {
        // Parameters, up to the sequence's final byte.
        if (byte >= 0x40 && byte <= 0x7e) escape_ = sequence_ = false;
        return std::nullopt;
    }
    if (escape_) {
        sequence_ = byte == '[' || byte == 'O';
        escape_ = sequence_;
        return std::nullopt;
    }
    if (byte == '\n' || byte == '\r') {
        output_ << "\n";
        return Next{Kind::line, std::exchange(line_, {})};
    }
    if (isKey(byte, keys.c_cc[VEOF]) || byte == kKeptEndOfInput) {
        if (line_.empty()) return Next{Kind::end, {}};
    } else if (byte == kEscape) {
        escape_ = true;
    } else if (isKey(byte, keys.c_cc[VERASE]) || byte == kBackspace || byte == kDelete) {
        eraseLastCharacter();
    } else if (isKey(byte, keys.c_cc[VKILL])) {
        line_.clear();
        drawLine();
    } else if (isKey(byte, keys.c_cc[VWERASE])) {
        eraseLastWord();
    } else if (byte == '\t' || byte >= 0x20) {
        const char typed = byte == '\t' ? ' ' : static_cast<char>(byte);
        line_ += typed;
        output_ << typed;
    }
    return std::nullopt;
}

void TerminalLines::drawLine() { output_ << kClearLine << kPrompt << line_; }

void TerminalLines::eraseLastCharacter() {
    if (line_.empty()) return;
    while (line_.size() > 1 && isContinuationByte(line_.back())) line_.pop_back();
    line_.pop_back();
    output_ << "\b \b";
}

void TerminalLines::eraseLastWord() {
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    while (!line_.empty() && line_.back() != ' ') line_.pop_back();
    drawLine();
}

}  // namespace testsupport
