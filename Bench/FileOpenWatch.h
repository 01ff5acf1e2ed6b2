// The files opened in a few folders, noted through inotify from the moment each folder is watched: what a
// program read of a store that keeps a file per value. Opens by any process count, for reading or writing.
//
// Thread safety: one thread.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace bench {

class FileOpenWatch {
public:
    // Throws std::runtime_error when inotify cannot start.
    FileOpenWatch() : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (descriptor_ < 0) throw std::runtime_error("no inotify");
    }
    ~FileOpenWatch() { ::close(descriptor_); }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    // Notes the files opened in `folder` from now on; false when it cannot be watched.
    bool watch(const std::filesystem::path& folder) {
        const int watch = inotify_add_watch(descriptor_, folder.c_str(), IN_OPEN | IN_ONLYDIR);
        if (watch < 0) return false;
        folders_[watch] = folder;
        return true;
    }

    // The files (folder / name) opened in the watched folders since the last call. Throws
    // std::runtime_error when the kernel's queue overflowed and some opens were lost.
    std::set<std::filesystem::path> opened() {
        std::set<std::filesystem::path> files;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const auto length = ::read(descriptor_, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR) continue;
            if (length <= 0) break;
            for (const char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_Q_OVERFLOW) throw std::runtime_error("inotify's queue overflowed");
                const auto folder = folders_.find(event->wd);
                if (event->len > 0 && folder != folders_.end()) files.insert(folder->second / event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return files;
    }

private:
    const int descriptor_;
    std::map<int, std::filesystem::path> folders_;
};

}  // namespace bench
