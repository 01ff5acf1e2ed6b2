// The host runner's interactive commands, one a line: "dump", "shot", "route TYPE ID", "sync",
// "server stop", "server start", "reload", "log", "quit". Each prints what it did, then the short dump;
// a command that fails prints its step and error and the session goes on, unless the failure is an
// interruption (a signal), which ends the session by rethrowing it.
//
// Thread safety: main thread only, like the runner.
#pragma once

#include <iosfwd>

namespace testsupport {

class HostRunner;

// Runs the commands of `input` on `runner` (after its startUp()) until "quit" or the end of the input.
void runInteractive(HostRunner& runner, std::istream& input, std::ostream& output);

}  // namespace testsupport
