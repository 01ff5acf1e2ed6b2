// The progress of a sync while a person waits for it: the records of the server's list the device has
// downloaded for the offline screens, of its total, per object type, those new in this sync and this
// sync's rate ("syncing: 3450 of 15000 records downloaded, 3450 new in this sync (Account 1450/5000, ...),
// 1210 a second"); before the sync has read the server's list, or before it starts, it says so instead of
// showing an earlier sync's counts. Downloaded, not saved: the primer saves them on the device a second or
// more apart, so a run stopped meanwhile keeps fewer (the next sync downloads the rest again). On a terminal
// it is one line rewritten in place, at most kInPlaceEvery, each rewrite fitted to the window's width at that
// moment (a line wider than the window would wrap, and the rewrite would clear only its last row); elsewhere
// a line of its own every kLineEvery, whole.
// Nothing is printed before the first interval has passed, so a short sync prints nothing. Once it has
// seen a sync running it never says that a sync has yet to start: the one it showed has ended (the line
// that tells its end follows), or the next the app asked for starts in the same turn of the primer.
//
// Thread safety: one thread (the runner's main thread).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

class SyncProgress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInPlaceEvery{250};
    static constexpr std::chrono::seconds kLineEvery{5};

    // One object type of the sync: the records of the server's list for it that are downloaded (never
    // more than `total`), and that list's length.
    struct Type {
        std::string name;
        std::int64_t downloaded = 0;
        std::int64_t total = 0;
    };
    // Where the sync is: not started yet (the one asked waits, or none runs), reading the server's list,
    // or downloading its records.
    enum class Phase { waiting, listing, downloading };
    struct Counts {
        Phase phase = Phase::waiting;
        std::vector<Type> types;
        // The records this sync downloaded that the device did not hold before it.
        std::int64_t added = 0;
        // Since this sync began.
        double seconds = 0;
    };

    // The width of the window the line is rewritten in, asked at each rewrite; none when it is not known
    // (the line is shown whole).
    using Columns = std::function<std::optional<std::size_t>()>;
    // The window of standard output (WindowColumns.h).
    static std::optional<std::size_t> outputColumns();

    // The sync began at `start` (the first line waits an interval from there). `inPlace`: the output is
    // a terminal, whose window is `columns` wide.
    SyncProgress(std::ostream& out, bool inPlace, Clock::time_point start = Clock::now(),
                 Columns columns = outputColumns);
    // Clears the line in place, when one is shown.
    ~SyncProgress();
    SyncProgress(const SyncProgress&) = delete;
    SyncProgress& operator=(const SyncProgress&) = delete;

    // Shows `counts` at `now` when the interval since the last line has passed; `waiting` counts only
    // until a sync was seen running.
    void show(const Counts& counts, Clock::time_point now = Clock::now());
    // Clears the line in place, when one is shown; later lines start at the margin.
    void clear();

    // The progress line of `counts`, whole; the rate is `added` over `seconds`.
    static std::string line(const Counts& counts);
    // What a session's short line says of `counts`: that line without its indent; nothing while no sync runs,
    // nor while one reads the server's list with the server out of reach (`reachable` false): such a sync
    // ends at once, failed, and showing it would tell of a sync that never downloads.
    static std::optional<std::string> shortLine(const Counts& counts, bool reachable);
    // The longest form of that line that fits in a window `columns` wide with three columns left free (for
    // the terminal's echo of a Ctrl-C, "^C", and the cursor after it, which would wrap to the next row at the
    // edge): whole, then without the types, without the rate, the count alone; else the count alone cut
    // short, ending in "...".
    static std::string fitted(const Counts& counts, std::size_t columns);

private:
    std::ostream& out_;
    const bool inPlace_;
    const Columns columns_;
    Clock::time_point last_;
    bool shown_ = false;
    bool sawRunning_ = false;
};

}  // namespace testsupport
