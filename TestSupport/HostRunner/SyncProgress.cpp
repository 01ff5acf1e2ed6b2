/*
 * Turns a sync's counts into a progress line and decides when to print it. show() drops calls that
 * come before the interval has passed or that would say a seen sync is still to start, then either
 * rewrites one terminal row or prints a whole line. The texts come from forms(), longest first:
 * line() takes the first and fitted() the first that fits the window. The time of the last line,
 * whether one is on the row and whether a sync was seen running carry over between calls.
 */
#include "TestSupport/HostRunner/SyncProgress.h"

#include "Platform/Foundation/UTF8.h"
#include "TestSupport/HostRunner/WindowColumns.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

constexpr const char* kCut = "...";
// The columns a rewrite leaves free at the window's edge: the terminal's echo of a Ctrl-C ("^C") and the
// cursor after it stay on the line's row, which the next rewrite or the clear then takes whole.
constexpr std::size_t kKeptFree = 3;

// The line's forms, the whole one first, each shorter than the one before.
std::vector<std::string> forms(const SyncProgress::Counts& counts) {
    using Phase = SyncProgress::Phase;
    switch (counts.phase) {
        case Phase::waiting: return {"  syncing: waiting for the sync to start"};
        case Phase::listing: return {"  syncing: reading the server's priming list"};
        case Phase::downloading: break;
    }
    std::int64_t downloaded = 0;
    std::int64_t total = 0;
    std::string types;
    for (const auto& type : counts.types) {
        // Bounds the count to the type's total, so 300 records of a list of 200 show as 200/200.
        // Needs a total of at least 0, as clamp requires its low bound not to exceed the high one.
        const auto shown = std::clamp<std::int64_t>(type.downloaded, 0, type.total);
        downloaded += shown;
        total += type.total;
        types +=
            (types.empty() ? "" : ", ") + type.name + " " + std::to_string(shown) + "/" + std::to_string(type.total);
    }
    const auto added = std::clamp<std::int64_t>(counts.added, 0, downloaded);
    const std::string count =
        "  syncing: " + std::to_string(downloaded) + " of " + std::to_string(total) + " records downloaded";
    const std::string news = count + ", " + std::to_string(added) + " new in this sync";
    // No rate without elapsed time, which would divide by zero; 3450 new in 3 seconds give "1150 a
    // second".
    const std::string rate =
        counts.seconds > 0
            ? ", " + std::to_string(std::llround(static_cast<double>(added) / counts.seconds)) + " a second"
            : std::string();
    // fitted() takes the first form that fits, so the order must stay from longest to shortest.
    return {news + (types.empty() ? "" : " (" + types + ")") + rate, news + rate, news, count};
}

// The columns `text` takes: one a character.
std::size_t columnsOf(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t index = 0; index < text.size(); index += platform::foundation::decodeUTF8(text, index).length) {
        ++columns;
    }
    return columns;
}

// `text` cut to at most `columns` columns, ending in kCut, on a character's boundary.
std::string cut(const std::string& text, std::size_t columns) {
    const std::size_t mark = std::string(kCut).size();
    if (columns <= mark) return std::string(kCut).substr(0, columns);
    std::size_t end = 0;
    // Needs a text of more characters than it takes, or the decoding would run past the end;
    // fitted() only passes one that is wider than the room.
    for (std::size_t taken = 0; taken < columns - mark; ++taken) {
        end += platform::foundation::decodeUTF8(text, end).length;
    }
    return text.substr(0, end) + kCut;
}

}  // namespace

std::optional<std::size_t> SyncProgress::outputColumns() { return windowColumns(STDOUT_FILENO); }

SyncProgress::SyncProgress(std::ostream& out, bool inPlace, Clock::time_point start, Columns columns)
    : out_(out), inPlace_(inPlace), columns_(std::move(columns)), last_(start) {}

SyncProgress::~SyncProgress() { clear(); }

void SyncProgress::show(const Counts& counts, Clock::time_point now) {
    const auto every = inPlace_ ? std::chrono::duration_cast<Clock::duration>(kInPlaceEvery)
                                : std::chrono::duration_cast<Clock::duration>(kLineEvery);
    // Noted before the interval check, so a sync seen between two lines counts as seen too.
    if (counts.phase != Phase::waiting) {
        sawRunning_ = true;
    } else if (sawRunning_) {
        return;
    }
    if (now - last_ < every) return;
    last_ = now;
    if (inPlace_) {
        const auto columns = columns_ ? columns_() : std::nullopt;
        // Returns to the margin and erases the row before writing; with no newline to end the
        // line, the flush is what makes it appear.
        out_ << "\r\033[K" << (columns ? fitted(counts, *columns) : line(counts)) << std::flush;
        shown_ = true;
    } else {
        out_ << line(counts) << std::endl;
    }
}

void SyncProgress::clear() {
    // Output that is not a terminal never sets shown_, so it gets no escape sequence.
    if (!shown_) return;
    out_ << "\r\033[K" << std::flush;
    shown_ = false;
}

std::string SyncProgress::line(const Counts& counts) { return forms(counts).front(); }

std::optional<std::string> SyncProgress::shortLine(const Counts& counts, bool reachable) {
    if (counts.phase == Phase::waiting || (counts.phase == Phase::listing && !reachable)) return std::nullopt;
    const auto whole = line(counts);
    return whole.substr(whole.find_first_not_of(' '));
}

std::string SyncProgress::fitted(const Counts& counts, std::size_t columns) {
    // Compared first because the subtraction is unsigned: 80 columns leave 77, while 3 or fewer
    // leave 0 and end in an empty text.
    const std::size_t room = columns > kKeptFree ? columns - kKeptFree : 0;
    const auto all = forms(counts);
    for (const auto& form : all) {
        if (columnsOf(form) <= room) return form;
    }
    return cut(all.back(), room);
}

}  // namespace testsupport
