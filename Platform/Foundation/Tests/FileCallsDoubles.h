// File calls for tests of the stores' writes: `RecordingFileCalls` does what the system's calls do and notes
// each in order, so a test sees whether a file was flushed before its rename and its folder after, and a
// new folder's parent after its mkdir;
// `CutShortFileCalls` ends the first flush of a matching temporary file with a `WriteCutShort` thrown, as
// a crash or a kill in the middle of a write would leave it: the temporary stays, the target is untouched;
// `FailingFileCalls` fails the flushes or the renames of matching files as a failing disk does;
// `FullDiskFileCalls` lets the writes of matching temporary files take so many bytes in all, then fails
// them with ENOSPC, as a disk that fills up in the middle of a write does;
// `ReplacedAfterRenameFileCalls` renames as the system does and then, at once, puts a file of its own in
// place of a matching target, as another writer that replaced it right after the rename would.
// Put in place for the process with a ScopedFileCalls.
//
// Thread safety: the calls may come from any thread.
#pragma once

#include "Platform/Foundation/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation::testing {

class RecordingFileCalls : public FileCalls {
public:
    // A call: "make folder" of `path` (noted only when the folder was made), "flush" of `path`, "rename"
    // of `path` over `to`, or "flush folder" of `path`.
    struct Call {
        std::string name;
        std::filesystem::path path;
        std::filesystem::path to;
    };

    int makeFolder(const std::filesystem::path& folder, mode_t mode) override {
        const int result = FileCalls::makeFolder(folder, mode);
        if (result == 0) note("make folder", folder);
        return result;
    }
    int flushFile(int fd, const std::filesystem::path& file) override {
        note("flush", file);
        return FileCalls::flushFile(fd, file);
    }
    int renameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        note("rename", from, to);
        return FileCalls::renameFile(from, to);
    }
    int flushFolder(const std::filesystem::path& folder) override {
        note("flush folder", folder);
        return FileCalls::flushFolder(folder);
    }

    // The calls that concern `file`, in order: "flush temporary" for a flush of one of its temporary
    // files, "flush" for a flush of the file itself, "rename" for a rename over it and "flush folder" for
    // a flush of its folder.
    std::vector<std::string> callsFor(const std::filesystem::path& file) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        const std::string temporaryStart = "." + file.filename().string() + ".tmp-";
        for (const auto& call : calls_) {
            if (call.name == "flush" && call.path == file) found.push_back("flush");
            if (call.name == "flush" && call.path.parent_path() == file.parent_path() &&
                call.path.filename().string().starts_with(temporaryStart))
                found.push_back("flush temporary");
            if (call.name == "rename" && call.to == file) found.push_back("rename");
            if (call.name == "flush folder" && call.path == file.parent_path()) found.push_back("flush folder");
        }
        return found;
    }

    // The folders made, in order.
    std::vector<std::filesystem::path> foldersMade() const {
        std::lock_guard lock(mutex_);
        std::vector<std::filesystem::path> made;
        for (const auto& call : calls_) {
            if (call.name == "make folder") made.push_back(call.path);
        }
        return made;
    }

    // The folders made whose parent was not flushed after their mkdir, in the order they were made.
    std::vector<std::filesystem::path> foldersNotFlushedIntoTheirParents() const {
        std::lock_guard lock(mutex_);
        std::vector<std::filesystem::path> unflushed;
        for (auto made = calls_.begin(); made != calls_.end(); ++made) {
            if (made->name != "make folder") continue;
            const bool flushed = std::any_of(made + 1, calls_.end(), [&](const Call& call) {
                return call.name == "flush folder" && call.path == made->path.parent_path();
            });
            if (!flushed) unflushed.push_back(made->path);
        }
        return unflushed;
    }

    // Every call so far, in order.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void note(std::string name, const std::filesystem::path& path, const std::filesystem::path& to = {}) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(name), path, to});
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Thrown by CutShortFileCalls; not a std::exception, so that no writer's own error handling takes it.
struct WriteCutShort {};

class CutShortFileCalls : public FileCalls {
public:
    // Cuts short the first write whose temporary file's name holds `nameContains`.
    explicit CutShortFileCalls(std::string nameContains) : nameContains_(std::move(nameContains)) {}

    int flushFile(int fd, const std::filesystem::path& file) override {
        {
            std::lock_guard lock(mutex_);
            if (!cut_ && isReplacementTemporaryName(file.filename().string()) &&
                file.filename().string().find(nameContains_) != std::string::npos) {
                cut_ = true;
                throw WriteCutShort{};
            }
        }
        return FileCalls::flushFile(fd, file);
    }

private:
    const std::string nameContains_;
    std::mutex mutex_;
    bool cut_ = false;
};

class FailingFileCalls : public FileCalls {
public:
    // Fails with EIO each call named by `failing` ("flush" or "rename") whose file's name holds
    // `nameContains`: for a flush the temporary file's name, for a rename the target's.
    explicit FailingFileCalls(std::string failing, std::string nameContains = {})
        : failing_(std::move(failing)), nameContains_(std::move(nameContains)) {}

    int flushFile(int fd, const std::filesystem::path& file) override {
        return fails("flush", file) ? failure() : FileCalls::flushFile(fd, file);
    }
    int renameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return fails("rename", to) ? failure() : FileCalls::renameFile(from, to);
    }

private:
    bool fails(const std::string& call, const std::filesystem::path& file) const {
        return call == failing_ && file.filename().string().find(nameContains_) != std::string::npos;
    }
    static int failure() {
        errno = EIO;
        return -1;
    }
    const std::string failing_;
    const std::string nameContains_;
};

class FullDiskFileCalls : public FileCalls {
public:
    // Room for `room` bytes in the temporary files whose names hold `nameContains`.
    explicit FullDiskFileCalls(std::size_t room, std::string nameContains = {})
        : room_(room), nameContains_(std::move(nameContains)) {}

    ssize_t writeFile(int fd, std::string_view bytes, const std::filesystem::path& file) override {
        const auto name = file.filename().string();
        if (!isReplacementTemporaryName(name) || name.find(nameContains_) == std::string::npos)
            return FileCalls::writeFile(fd, bytes, file);
        std::lock_guard lock(mutex_);
        if (room_ == 0) {
            ++refused_;
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = FileCalls::writeFile(fd, bytes.substr(0, room_), file);
        if (written > 0) room_ -= static_cast<std::size_t>(written);
        return written;
    }

    // How many writes found the disk full.
    int refused() const {
        std::lock_guard lock(mutex_);
        return refused_;
    }

private:
    mutable std::mutex mutex_;
    std::size_t room_;  // guarded by mutex_
    int refused_ = 0;   // guarded by mutex_
    const std::string nameContains_;
};

class ReplacedAfterRenameFileCalls : public FileCalls {
public:
    // Replaces each renamed target whose name holds `nameContains` with a file holding `otherContents`.
    ReplacedAfterRenameFileCalls(std::string nameContains, std::string otherContents)
        : nameContains_(std::move(nameContains)), otherContents_(std::move(otherContents)) {}

    int renameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        const int result = FileCalls::renameFile(from, to);
        if (result != 0 || to.filename().string().find(nameContains_) == std::string::npos) return result;
        const auto other = to.parent_path() / (to.filename().string() + ".other");
        std::ofstream(other, std::ios::binary | std::ios::trunc) << otherContents_;
        std::filesystem::rename(other, to);
        std::lock_guard lock(mutex_);
        ++replaced_;
        return result;
    }

    // How many targets it replaced.
    int replaced() const {
        std::lock_guard lock(mutex_);
        return replaced_;
    }

private:
    const std::string nameContains_;
    const std::string otherContents_;
    mutable std::mutex mutex_;
    int replaced_ = 0;  // guarded by mutex_
};

class GatedFileCalls : public FileCalls {
public:
    enum class Gated { fileFlushes, folderFlushes };
    explicit GatedFileCalls(Gated gated) : gated_(gated) {}

    int flushFile(int fd, const std::filesystem::path& file) override {
        if (gated_ == Gated::fileFlushes) pass();
        return FileCalls::flushFile(fd, file);
    }
    int flushFolder(const std::filesystem::path& folder) override {
        if (gated_ == Gated::folderFlushes) pass();
        return FileCalls::flushFolder(folder);
    }

    // Whether a gated flush came within a minute (a bound for a broken build, not a measure).
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return entered_; });
    }
    // Lets the held flushes, and every later one, go on.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    // Waits for the gate to open; a minute at most, so that a test that failed before opening it ends.
    void pass() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
    }

    const Gated gated_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;  // guarded by mutex_
    bool open_ = false;     // guarded by mutex_
};

}  // namespace platform::foundation::testing
