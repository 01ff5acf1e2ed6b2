// The run's start, in order: the run folder's data root ("<run folder>/data", mode 0700, kept between runs
// unless the run is fresh), the platform server in its demo mode on the port the run folder keeps
// ("<run folder>/port", so that the instance URL and with it the caches stay the same), the program's
// entry in-process as the entry launches it, and the sign-in on the SDK's login screen.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/RunnerState.h"

namespace testsupport {

// Makes the run folder and its data root (emptied first, with the server's record edits, when fresh) and
// makes the data root the application-data root; notes in the summary whether it was warm. Throws
// std::filesystem::filesystem_error when a folder cannot be made or emptied.
void prepareDataRoot(RunnerState& state);

// Starts the server in its demo mode, on the run folder's port when it is free, and keeps its port there.
// When another program holds the kept port, a warm run fails (the data root's caches belong to that port's
// server) and leaves the port file as it is; a cold run says so and keeps the new port. Throws
// RunFailure("server") when it cannot start or a warm run cannot have its port.
void startDemoServer(RunnerState& state);

// The program's entry, in-process: its bundle and classes, then the application's launch; the window's
// screens become the state's. An earlier run's scenes are disconnected first, and an account kept by an
// earlier run holds tokens of an earlier server, so it is signed out. Throws RunFailure("launch").
void launch(RunnerState& state);

// Types the server URL, user and password into the SDK's login screen and signs in; the user's tokens
// become the state's secrets. Throws RunFailure("login").
void signIn(RunnerState& state);

}  // namespace testsupport
