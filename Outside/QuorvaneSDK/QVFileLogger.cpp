#include "Outside/QuorvaneSDK/QVFileLogger.h"

#include "Platform/Foundation/ApplicationData.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace outside::quorvanesdk {

namespace fs = std::filesystem;

namespace {

fs::path rotatedFile(const fs::path& file) { return fs::path(file.string() + ".1"); }

// The user whose logs are written, for every logger.
struct LogUser {
    std::mutex mutex;
    std::optional<std::string> userKey;
};

LogUser& logUser() {
    static auto* user = new LogUser();
    return *user;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes all of `text`: a write that a signal interrupts, or that writes a part only, is continued, so that
// no line is cut short and glued to the next. Stops at any other failure.
void writeAll(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

// Holds the lock (flock) that the writers of one log file, in this process or another, take to move the
// file aside. Released when the lock goes, or when the file's descriptor is closed.
class RotationLock {
public:
    explicit RotationLock(int fd) : fd_(fd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~RotationLock() { ::flock(fd_, LOCK_UN); }
    RotationLock(const RotationLock&) = delete;
    RotationLock& operator=(const RotationLock&) = delete;

private:
    int fd_;
};

// Every logger alive, so that a change of user closes the files they keep open. Never destroyed: loggers
// may be destroyed while the process exits.
struct LiveLoggers {
    std::mutex mutex;
    std::vector<QVFileLogger*> loggers;
};

LiveLoggers& liveLoggers() {
    static auto* loggers = new LiveLoggers();
    return *loggers;
}

}  // namespace

QVFileLogger::QVFileLogger(std::string component) : component_(std::move(component)) {
    auto& live = liveLoggers();
    std::lock_guard lock(live.mutex);
    live.loggers.push_back(this);
}

QVFileLogger::~QVFileLogger() {
    {
        auto& live = liveLoggers();
        std::lock_guard lock(live.mutex);
        std::erase(live.loggers, this);
    }
    std::lock_guard lock(mutex_);
    closeFile();
}

std::string QVFileLogger::boundedLine(std::string_view line, std::size_t maxBytes) {
    return boundedLine(line, line.size(), maxBytes);
}

std::string QVFileLogger::boundedLine(std::string_view line, std::size_t lineSize, std::size_t maxBytes) {
    if (lineSize <= maxBytes) return std::string(line);
    const std::string marker = " [cut: " + std::to_string(lineSize) + " bytes]";
    std::size_t keep = marker.size() < maxBytes ? maxBytes - marker.size() : maxBytes;
    // Back to the start of a UTF-8 character, so the cut leaves no broken one.
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
    return std::string(line.substr(0, keep)) + (marker.size() < maxBytes ? marker : std::string());
}

void QVFileLogger::setUser(std::optional<std::string> userKey) {
    {
        auto& user = logUser();
        std::lock_guard lock(user.mutex);
        user.userKey = std::move(userKey);
    }
    closeAllFiles();
}

void QVFileLogger::removeUserLogs(const std::string& userKey) {
    closeAllFiles();
    std::error_code ignored;
    fs::remove_all(logsFolder(Place{platform::foundation::ApplicationData::rootPath(), userKey}), ignored);
}

fs::path QVFileLogger::logsFolder(const Place& place) {
    return place.userKey ? platform::foundation::ApplicationData::userFolderPath(place.root, *place.userKey) / "Logs"
                         : place.root / "Logs";
}

fs::path QVFileLogger::logFile(const Place& place) const {
    return logsFolder(place) / (platform::foundation::ApplicationData::safeFolderName(component_) + ".log");
}

fs::path QVFileLogger::logFile() const { return logFile(currentPlace()); }

void QVFileLogger::append(std::string_view head, std::size_t lineSize) noexcept {
    try {
        std::lock_guard lock(mutex_);
        std::string text = boundedLine(head, lineSize, std::min(kMaxLineBytes, maxFileBytes_ - 1));
        text += '\n';
        writeText(currentPlace(), text);
    } catch (const std::exception&) {
        // No data root, or no memory: the line is dropped.
    }
}

void QVFileLogger::writeText(const Place& place, std::string_view text) {
    auto size = openFileSize(place);
    if (!size && !(size = openFile(place))) return;
    while (*size + text.size() > maxFileBytes_) {
        // A file that cannot be moved aside takes the line all the same.
        if (!moveFileAside(place)) break;
        if (!(size = openFile(place))) return;
    }
    writeAll(fd_, text);
}

bool QVFileLogger::moveFileAside(const Place& place) {
    RotationLock lock(fd_);
    // Another writer that found the file full too may have moved it while this one waited for the lock:
    // moved again, the fresh file would replace the older one and its lines.
    if (!openFileSize(place)) return true;
    std::error_code error;
    fs::rename(openPath_, rotatedFile(openPath_), error);
    return !error;
}

QVFileLogger::Place QVFileLogger::currentPlace() {
    auto& user = logUser();
    std::lock_guard lock(user.mutex);
    return {platform::foundation::ApplicationData::rootPath(), user.userKey};
}

void QVFileLogger::closeAllFiles() {
    withEachFile([](QVFileLogger& logger) { logger.closeFile(); });
}

void QVFileLogger::withEachFile(const std::function<void(QVFileLogger&)>& work) {
    auto& live = liveLoggers();
    std::lock_guard lock(live.mutex);
    for (auto* logger : live.loggers) {
        std::lock_guard loggerLock(logger->mutex_);
        work(*logger);
    }
}

std::optional<std::size_t> QVFileLogger::openFileSize(const Place& place) const {
    if (fd_ < 0 || place != openPlace_) return std::nullopt;
    struct stat status {};
    if (::stat(openPath_.c_str(), &status) != 0 || status.st_dev != openDevice_ || status.st_ino != openInode_) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(status.st_size);
}

std::optional<std::size_t> QVFileLogger::openFile(const Place& place) {
    closeFile();
    auto file = logFile(place);
    platform::foundation::ApplicationData::createPrivateFolder(file.parent_path());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    fd_ = fd;
    openPlace_ = place;
    openPath_ = std::move(file);
    openDevice_ = status.st_dev;
    openInode_ = status.st_ino;
    return static_cast<std::size_t>(status.st_size);
}

void QVFileLogger::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string QVFileLogger::readAll() const {
    std::lock_guard lock(mutex_);
    const auto file = logFile(currentPlace());
    return readFile(rotatedFile(file)) + readFile(file);
}

void QVFileLogger::clear() {
    std::lock_guard lock(mutex_);
    closeFile();
    const auto file = logFile(currentPlace());
    std::error_code error;
    fs::remove(file, error);
    fs::remove(rotatedFile(file), error);
}

std::size_t QVFileLogger::maxFileBytes() const {
    std::lock_guard lock(mutex_);
    return maxFileBytes_;
}

void QVFileLogger::setMaxFileBytes(std::size_t bytes) {
    if (bytes == 0) throw std::invalid_argument("A log file holds at least one byte");
    std::lock_guard lock(mutex_);
    maxFileBytes_ = bytes;
}

}  // namespace outside::quorvanesdk
