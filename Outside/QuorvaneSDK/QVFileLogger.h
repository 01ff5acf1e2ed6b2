// The log file of one logger component: "Logs/<component>.log" in the signed-in user's data folder
// (ApplicationData::userFolder of the user key setUser named), or under the application-data root while
// nobody is signed in (the root current at each call), created with mode 0600. So each user's lines stay
// apart from every other user's. The file is capped: a line longer than kMaxLineBytes (or than the cap) is
// cut first (see boundedLine), and a line that would take the file past
// maxFileBytes() first moves it to "<component>.log.1" (replacing the older one), so at most two files of
// at most the cap each are kept. The writers of one file (loggers of its component, in this process or
// another) move it under a lock on the file (flock) and only while it is still the file at its place, so
// writers that find it full together move it once and the older file keeps its lines.
//
// The logger keeps its file open between lines. Before each line it checks, with one look at the file, that
// the open file is still the one at its place (the user, the root and the file itself unchanged: a file
// removed or moved away, or a root or user changed since, makes it open the file at the current place, its
// folders created again) and reads its size from there, so lines that other writers append count towards
// the cap too. A change of user and a user's log removal close every logger's file.
//
// Each line reaches the file, with one write to the kernel, before append() returns: a crash, an abort or a
// kill right after a line leaves it in the file, since a log is read after such ends above all. A write
// that a signal interrupts, or that takes a part of the line only, is continued.
//
// Thread safety: any thread; lines of one logger never interleave.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVFileLogger {
public:
    static constexpr std::size_t kDefaultMaxFileBytes = 256 * 1024;
    // The longest line a log keeps, in bytes.
    static constexpr std::size_t kMaxLineBytes = 4096;

    // `line` when it holds at most `maxBytes` bytes; else its beginning (whole UTF-8 characters) followed by
    // the marker " [cut: <n> bytes]" with the line's full length, all within `maxBytes`.
    static std::string boundedLine(std::string_view line, std::size_t maxBytes = kMaxLineBytes);
    // boundedLine of a line of `lineSize` bytes, given its beginning `head` only.
    // REQUIRES: `head` is the line's beginning and holds at least min(lineSize, maxBytes + 1) bytes of it.
    static std::string boundedLine(std::string_view head, std::size_t lineSize, std::size_t maxBytes);

    explicit QVFileLogger(std::string component);
    ~QVFileLogger();
    QVFileLogger(const QVFileLogger&) = delete;
    QVFileLogger& operator=(const QVFileLogger&) = delete;

    // Where every logger writes from now on: the logs of the user `userKey`, or the shared logs of no user.
    // The account manager calls it at each change of user.
    static void setUser(std::optional<std::string> userKey);
    // Removes the log files of the user `userKey` (a logout).
    static void removeUserLogs(const std::string& userKey);

    // The current file's path.
    std::filesystem::path logFile() const;
    // Writes `line`, cut to the smaller of kMaxLineBytes and the cap less one, and a line feed, to the file
    // at the current place before it returns. Failures to write are dropped (so is the line when there is
    // no data root): logging never fails its caller.
    void append(std::string_view line) noexcept { append(line, line.size()); }
    // append() of a line of `lineSize` bytes, given its beginning `head` only, so that a long line need not be
    // built whole to be cut.
    // REQUIRES: `head` is the line's beginning and holds at least min(lineSize, kMaxLineBytes + 1) bytes of it.
    void append(std::string_view head, std::size_t lineSize) noexcept;
    // The older file's text followed by the current file's; empty when there is none.
    std::string readAll() const;
    // Removes both files (with every line logged before).
    void clear();

    std::size_t maxFileBytes() const;
    // REQUIRES: bytes > 0 (else throws std::invalid_argument).
    void setMaxFileBytes(std::size_t bytes);

private:
    // Where a logger's file is: the data root and the user it was opened for.
    struct Place {
        std::filesystem::path root;
        std::optional<std::string> userKey;
        bool operator==(const Place&) const = default;
    };

    static Place currentPlace();
    static std::filesystem::path logsFolder(const Place& place);
    std::filesystem::path logFile(const Place& place) const;
    // Closes the open file of every logger.
    static void closeAllFiles();
    // Runs `work` on every live logger in turn, with its mutex_ held.
    static void withEachFile(const std::function<void(QVFileLogger&)>& work);

    // REQUIRES (these five): mutex_ held.
    // Writes `text` (whole lines) to the file at `place`, moving a full file aside first.
    void writeText(const Place& place, std::string_view text);
    // Moves the open file to "<file>.1" under the writers' lock, unless it is no longer the file at `place`
    // (another writer moved it). False when it could not be moved; the file stays open either way.
    bool moveFileAside(const Place& place);
    // The open file's size when it is still the file at `place`; nullopt when it must be opened.
    std::optional<std::size_t> openFileSize(const Place& place) const;
    // Opens the file at `place` for appending, creating it and its folders; its size, or nullopt
    // when it cannot be opened (throws when a folder cannot be made).
    std::optional<std::size_t> openFile(const Place& place);
    void closeFile();

    const std::string component_;
    // Guards everything below; held while a line is written, so lines of one logger keep their order.
    mutable std::mutex mutex_;
    std::size_t maxFileBytes_ = kDefaultMaxFileBytes;
    int fd_ = -1;
    Place openPlace_;
    std::filesystem::path openPath_;
    std::uint64_t openDevice_ = 0;
    std::uint64_t openInode_ = 0;
};

}  // namespace outside::quorvanesdk
