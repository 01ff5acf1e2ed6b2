// Kill trials of the offline edit and its upload, for a test (a few) and a benchmark (many): tarvelle-run
// runs in a child process over one run folder and is driven through --interactive as a person would (the
// home's first record opened, the connection gone, half a second later its phone edited, half a second
// later saved, half a second later the connection back, the upload), and is killed with SIGKILL at a given
// moment after it went offline, or after it came back online (when the upload goes). The next run over the same
// run folder (the demo server keeps the edits it took in the folder, so it knows what the killed one was
// sent) opens the data root and, online, uploads whatever is still queued. The edit must then be on the
// server once, or (when the kill came before the save was kept) not at all: never twice, never lost once
// the page said it was saved.
//
// Thread safety: one trial at a time over a run folder; the caller's SIGPIPE is ignored while one runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace testsupport {

// What the moment of a kill counts from: the run's going offline, or its coming back online.
enum class OfflineEditAnchor { offline, online };

struct OfflineEditOutcome {
    OfflineEditAnchor anchor = OfflineEditAnchor::offline;
    std::chrono::milliseconds killedAfter{0};
    // The killed run had said the edit was saved (the page told it was kept as a draft).
    bool saved = false;
    // The server's edits with the trial's value, after the kill and after the next run's upload.
    std::size_t takenAfterKill = 0;
    std::size_t takenAfterRecovery = 0;
    // The next run opened the data root and emptied the queue.
    bool recovered = false;
    // What went wrong with a run, beside the outcome (empty when nothing did).
    std::string error;

    // Once or never on the server, never twice, and once when the edit was said to be saved.
    bool sound() const;
    // "killed 820 ms after going offline, saved, on the server 0 then 1 times, recovered" (or "after
    // coming online").
    std::string describe() const;
};

// How many of the edits the demo server of `runFolder` kept in its log set "Phone" to `phone`. A line of the
// log that holds no such edit (no fields, a phone that is no text, not JSON) counts for none.
std::size_t serverEditsWithPhone(const std::filesystem::path& runFolder, const std::string& phone);

class OfflineEditTrial {
public:
    // Trials of `program` (tarvelle-run) over `runFolder` with `recordsPerType` records.
    OfflineEditTrial(std::filesystem::path program, std::filesystem::path runFolder, long recordsPerType);

    // A first run on a fresh data root that primes the records; false (with the output in `error`) when it
    // did not end well.
    bool prepare(std::string& error) const;
    // One trial whose run is killed `killAfter` after `anchor`; `index` makes the edited value its own. A
    // kill after coming online that the run never reached (it was not saved) is reported as an error.
    OfflineEditOutcome run(int index, OfflineEditAnchor anchor, std::chrono::milliseconds killAfter) const;

private:
    std::filesystem::path program_;
    std::filesystem::path runFolder_;
    long recordsPerType_;
};

}  // namespace testsupport
