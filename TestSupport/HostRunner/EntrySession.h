// tarvelle-run --interactive over the program's entry: reads commands, one a line, after the first tab
// screen and drives the screens with them until "quit" or the input's end. A failing command prints its
// step and error and the session goes on; an interruption ends it (RunFailure). Every command but "quit"
// ends with one line of what is shown (EntryRunner::shortDump).
//
// Thread safety: main thread only.
#pragma once

#include <iosfwd>

namespace testsupport {

class EntryRunner;

void runEntryInteractive(EntryRunner& runner, std::istream& input, std::ostream& output);

}  // namespace testsupport
