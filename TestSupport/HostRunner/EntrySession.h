// tarvelle-run --interactive over the program's entry: reads commands, one a line, after the first tab
// screen and drives the screens with them. The commands are one table (EntrySession.cpp), from which `help`,
// the list printed at the start and tarvelle-run's usage are printed; their handlers go by group
// (SessionCommandHandlers.h: the screens, the records, the connectivity). Every command but "quit" and "help"
// ends with one line of what is shown (EntryRunner::shortDump); a failing command prints its step and error
// and the session goes on. The app goes on while the prompt waits (its main loop turns), and a draft the
// server takes meanwhile is told then ("uploaded: the draft of ... reached the server"), above the line being
// typed (CommandLines).
//
// A Ctrl-C cancels the command that runs (a wait, a sync) and gives the prompt back; at the prompt it clears
// the line. "quit", the input's end (Ctrl-D) or a second Ctrl-C soon after the first (no key typed between) end
// the session with one line, which also says how many drafts still wait on this device. A SIGTERM ends it as a failure
// (RunFailure::interrupted).
//
// Thread safety: main thread only.
#pragma once

#include <iosfwd>
#include <string>

namespace testsupport {

class CommandLines;
class EntryRunner;
class SessionInterrupts;

void runEntryInteractive(EntryRunner& runner, CommandLines& input, std::ostream& output,
                         SessionInterrupts& interrupts);
// Over a stream of commands (a script), with no signals to answer.
void runEntryInteractive(EntryRunner& runner, std::istream& input, std::ostream& output);

// The session's commands, one a line: each with what it takes and what it does (what `help` prints).
std::string sessionCommandsHelp();

}  // namespace testsupport
