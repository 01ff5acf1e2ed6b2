// The handlers of an interactive session's commands (EntrySession.cpp holds their one table), by group:
// the screens (what is shown and acting on it), the records (a record page's edit, the sync, a rebuild) and
// the connectivity (the server and the monitor). Each runs with the words of the line after the command's
// name, prints what it has to say and answers what is left to do; one that fails throws RunFailure.
//
// Thread safety: main thread only.
#pragma once

#include <iosfwd>
#include <sstream>

namespace testsupport {

class EntryRunner;

namespace sessioncommands {

// What a command leaves to do: end the session, print the line of what is shown, or nothing more.
enum class Then { quit, showShort, nothing };

// What the handlers act on and print to, and the pictures the session took so far.
struct Context {
    EntryRunner& runner;
    std::ostream& output;
    int shots = 0;
};

using Handler = Then (*)(Context& session, std::istringstream& words);

// The screens: dump, tabs, tab N, tap, type, back, refresh, shot.
Then dump(Context& session, std::istringstream& words);
Then tabs(Context& session, std::istringstream& words);
Then tab(Context& session, std::istringstream& words);
Then tap(Context& session, std::istringstream& words);
Then type(Context& session, std::istringstream& words);
Then back(Context& session, std::istringstream& words);
Then refresh(Context& session, std::istringstream& words);
Then shot(Context& session, std::istringstream& words);

// The records: edit, save, sync, reload.
Then edit(Context& session, std::istringstream& words);
Then save(Context& session, std::istringstream& words);
Then sync(Context& session, std::istringstream& words);
Then reload(Context& session, std::istringstream& words);

// The connectivity: server stop|start, offline, online.
Then server(Context& session, std::istringstream& words);
Then offline(Context& session, std::istringstream& words);
Then online(Context& session, std::istringstream& words);

}  // namespace sessioncommands
}  // namespace testsupport
