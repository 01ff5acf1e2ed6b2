// Where a tour's pictures and dumps go in a run folder, so that a tour that stops or fails takes nothing of
// the last whole set. Each tour writes into folders of its own, "screens-<n>/" and "dumps-<n>/" (n one more
// than any the run folder holds); "screens" and "dumps", links in the run folder, name those of the last tour
// that ended whole, and only keepWholeTour() moves them. The folders a tour that did not end whole left
// beside them are removed when the next tour starts.
//
// Thread safety: main thread only; one run in a run folder (RunFolderLock.h).
#pragma once

#include "TestSupport/HostRunner/TourOutput.h"

#include <filesystem>

namespace testsupport {

// Removes what tours that did not end whole left in `runFolder` and answers the folders of a new tour (not
// made yet). Throws std::filesystem::filesystem_error.
TourOutput::Folders newTourFolders(const std::filesystem::path& runFolder);

// The tour that wrote into `folders` ended whole: "screens" and "dumps" name its folders from now on, and
// the folders of earlier tours (a real "screens/" or "dumps/" folder among them) are removed. Throws
// std::filesystem::filesystem_error.
void keepWholeTour(const std::filesystem::path& runFolder, const TourOutput::Folders& folders);

}  // namespace testsupport
