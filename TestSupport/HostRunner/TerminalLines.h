// Command lines typed on a terminal, edited here while the prompt waits, so that what happens meanwhile
// (an upload) is told on a line of its own above the line being typed, which is drawn again under it as
// it was. For the wait the terminal leaves its line mode and its echo is off (both back when the wait ends,
// so that what is typed while a command runs is echoed by the terminal as before, and read at the next
// prompt); the keys are echoed here: text, Enter, backspace, the terminal's kill (Ctrl-U: the line) and
// word-erase (Ctrl-W) keys; Ctrl-D on an empty line ends the input (also one typed while a command ran,
// which the terminal keeps as a NUL byte; Ctrl-Space, which types one, does the same); tabs are spaces; other
// control keys and escape sequences (the arrows) are dropped. A Ctrl-C ends the wait (interrupted, saying
// whether any key was typed since the prompt) with "^C", as the terminal echoes it. A signal reaches a waiting
// next() through SessionSignals' pipe. What is told while the prompt waits is shown at once, with the prompt
// and the line under it.
//
// Thread safety: one thread (the main thread).
#pragma once

#include "TestSupport/HostRunner/SessionInput.h"

#include <termios.h>

#include <optional>
#include <ostream>
#include <string>

namespace testsupport {

class TerminalLines final : public CommandLines {
public:
    // Over the terminal `descriptor` (not owned), its echo and prompt on `output` (the same terminal).
    // REQUIRES: `descriptor` is a terminal.
    TerminalLines(int descriptor, std::ostream& output);
    TerminalLines(const TerminalLines&) = delete;
    TerminalLines& operator=(const TerminalLines&) = delete;

    Next next(const WhileWaiting& whileWaiting = {}) override;

private:
    class KeyMode;

    // Takes the byte of a key; answers the line it ends, or the input's end. `keys` are the terminal's
    // settings in its line mode, which name its erase, kill and word-erase keys.
    std::optional<Next> take(unsigned char byte, const termios& keys);
    // The prompt and the line typed so far, in place of what the terminal's line shows.
    void drawLine();
    void eraseLastCharacter();
    void eraseLastWord();

    const int descriptor_;
    std::ostream& output_;
    // The line typed so far, and the bytes read after the last line ended.
    std::string line_;
    std::string pending_;
    // Inside an escape sequence: after ESC, and after its "[" or "O".
    bool escape_ = false;
    bool sequence_ = false;
    // A key was taken since the prompt was last shown.
    bool typed_ = false;
};

}  // namespace testsupport
