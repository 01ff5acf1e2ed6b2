/*
 * Turns the session's connectivity words into calls on the runner and prints what came of them.
 * Each line is written once its runner call has returned, so a call that throws leaves it
 * unprinted.
 */
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SessionCommandHandlers.h"
#include "TestSupport/HostRunner/SessionWords.h"

#include <ostream>

namespace testsupport::sessioncommands {

Then server(Context& session, std::istringstream& words) {
    // The whole remainder is compared, so "stop now" is refused just as an empty remainder is.
    const auto what = rest(words);
    if (what == "stop") {
        session.runner.stopServer();
        session.output << "server: stopped\n";
    } else if (what == "start") {
        session.runner.startServer();
        session.output << "server: running\n";
    } else {
        throw RunFailure("server", "server takes stop or start");
    }
    return Then::showShort;
}

Then offline(Context& session, std::istringstream&) {
    session.runner.goOffline();
    session.output << "offline: the server stopped and the connectivity monitor sees it\n";
    return Then::showShort;
}

Then online(Context& session, std::istringstream&) {
    session.runner.goOnline();
    // Written ahead of the wait for the uploads, so it stands even when that wait throws.
    session.output << "online: the server runs and the connectivity monitor sees it\n";
    // The queue uploads what waited offline now: its drafts are waited for and told of.
    session.runner.awaitUploads();
    return Then::showShort;
}

}  // namespace testsupport::sessioncommands
