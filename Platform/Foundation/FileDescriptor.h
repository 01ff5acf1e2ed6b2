// An open file descriptor that one scope owns: closed when the owner goes out of scope.
//
// Thread safety: belongs to one thread at a time.
#pragma once

#include <unistd.h>

namespace platform::foundation {

class FileDescriptor {
public:
    // Takes `fd`, which may be negative (a failed open): nothing is closed then.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace platform::foundation
