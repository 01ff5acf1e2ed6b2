// The run's start, in order: the run folder's data root ("<run folder>/data", mode 0700, kept between runs
// unless the run is fresh), the platform server in its demo mode on the port the run folder keeps
// ("<run folder>/port", so that the instance URL and with it the caches stay the same), the program's
// entry in-process as the entry launches it, and the sign-in on the SDK's login screen.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/RunOptions.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace testsupport {

class PlatformServer;
class RunWaits;
class WindowScreens;

// The run's data root, and whether it held anything when the run began (a warm run).
struct DataRoot {
    std::filesystem::path folder;
    bool warm = false;
};

// Makes the run folder and its data root "<run folder>/data" (emptied first, with the server's record
// edits, when fresh) and makes the data root the application-data root. Throws
// std::filesystem::filesystem_error when a folder cannot be made or emptied.
DataRoot prepareDataRoot(const RunOptions& options);

// Starts `server` in its demo mode, on the run folder's port when it is free, and keeps its port there;
// says so on `out`. When another program holds the kept port, a `warm` run fails (the data root's caches
// belong to that port's server) and leaves the port file as it is; a cold run says so and keeps the new
// port. Throws RunFailure("server") when it cannot start or a warm run cannot have its port.
void startDemoServer(PlatformServer& server, const RunOptions& options, bool warm, std::ostream& out);

// The program's entry, in-process: its bundle and classes, then the application's launch, trusting
// `server`; answers the window's screens. An earlier run's scenes are disconnected first, and an account
// kept by an earlier run holds tokens of an earlier server, so it is signed out. Throws RunFailure("launch").
std::unique_ptr<WindowScreens> launch(const PlatformServer& server);

// The signed-in user's tokens: secrets that the output and the logs never show.
struct SignedInUser {
    std::string token;
    std::string refreshToken;
};

// Types the server URL, user and password into the SDK's login screen on `screens` and signs in. Throws
// RunFailure("login").
SignedInUser signIn(RunWaits& waits, const WindowScreens& screens, const PlatformServer& server);

}  // namespace testsupport
