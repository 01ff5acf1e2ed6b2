// What the app shows when something failed, on which the runner's waits end: the host's error screen in
// the window's place ("The app could not start: ..."), or an alert that only tells (one button, or none, to
// close it). An alert or dialog that asks (two choices or more: "Clear cached data?") is the user's to
// answer, no failure.
//
// Thread safety: main thread only.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

class WindowScreens;

// "the app shows its error screen: "Error", "The app could not start: ..."", or "the app shows an alert:
// "<title>", "<message>"" for the topmost alert that tells; nothing when the app shows neither.
std::optional<std::string> shownFailure(const WindowScreens& screens);

// What a person can do when the app, started on the data root an earlier run kept, shows `shown` (a
// shownFailure text): for the keys screen, start over with --fresh, which loses the drafts not yet
// uploaded; for a key store that cannot be used for now, nothing of the run folder (a run once the reason
// is mended starts whole), so nothing is said; for any other failure, a cold run with --fresh.
std::string adviceOnAKeptDataRoot(const std::string& shown);

}  // namespace testsupport
