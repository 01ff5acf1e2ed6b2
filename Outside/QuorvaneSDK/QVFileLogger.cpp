#include "Outside/QuorvaneSDK/QVFileLogger.h"

#include "Platform/Foundation/ApplicationData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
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

// Counts the changes of user, so that a line logged after one starts a batch for its own place.
std::atomic<std::uint64_t> userGeneration{0};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto count = ::write(fd, text.data() + written, text.size() - written);
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
}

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

// The one thread that writes every logger's pending lines, each logger's in the order they were logged.
// Never destroyed; the end of the process stops it and writes what is left.
class QVFileLogger::Writer {
public:
    static Writer& shared() {
        static auto* writer = new Writer();
        return *writer;
    }

    // Asks for the pending lines of `logger` to be written; false once the process is ending (the caller
    // writes them itself).
    bool schedule(QVFileLogger* logger) {
        std::lock_guard lock(mutex_);
        if (stopped_) return false;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        queue_.push_back(logger);
        wake_.notify_one();
        return true;
    }

    // Makes sure the writer no longer holds or will take `logger`.
    void forget(QVFileLogger* logger) {
        std::unique_lock lock(mutex_);
        std::erase(queue_, logger);
        idle_.wait(lock, [&] { return current_ != logger; });
    }

    // Registers the end-of-process flush; called by every logger's constructor.
    static void flushAtExit() {
        struct AtExit {
            ~AtExit() {
                shared().stop();
                QVFileLogger::flushAll();
            }
        };
        static AtExit atExit;
    }

private:
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
            if (queue_.empty()) return;
            auto* logger = current_ = queue_.front();
            queue_.pop_front();
            lock.unlock();
            {
                std::lock_guard fileLock(logger->fileMutex_);
                logger->flushPending();
            }
            lock.lock();
            current_ = nullptr;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<QVFileLogger*> queue_;
    QVFileLogger* current_ = nullptr;
    bool stopped_ = false;
    std::thread thread_;
};

QVFileLogger::QVFileLogger(std::string component) : component_(std::move(component)) {
    Writer::flushAtExit();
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
    Writer::shared().forget(this);
    std::lock_guard fileLock(fileMutex_);
    flushPending();
    closeFile();
}

std::string QVFileLogger::boundedLine(std::string_view line, std::size_t maxBytes) {
    if (line.size() <= maxBytes) return std::string(line);
    const std::string marker = " [cut: " + std::to_string(line.size()) + " bytes]";
    std::size_t keep = marker.size() < maxBytes ? maxBytes - marker.size() : maxBytes;
    // Back to the start of a UTF-8 character, so the cut leaves no broken one.
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
    return std::string(line.substr(0, keep)) + (marker.size() < maxBytes ? marker : std::string());
}

void QVFileLogger::setUser(std::optional<std::string> userKey) {
    // The lines logged so far go to the user they were logged for.
    flushAll();
    {
        auto& user = logUser();
        std::lock_guard lock(user.mutex);
        user.userKey = std::move(userKey);
        userGeneration.fetch_add(1, std::memory_order_release);
    }
    closeAllFiles();
}

void QVFileLogger::removeUserLogs(const std::string& userKey) {
    flushAll();
    closeAllFiles();
    std::error_code ignored;
    fs::remove_all(logsFolder(Place{platform::foundation::ApplicationData::rootPath(), userKey}), ignored);
}

void QVFileLogger::flushAll() {
    withEachFile([](QVFileLogger& logger) { logger.flushPending(); });
}

fs::path QVFileLogger::logsFolder(const Place& place) {
    return place.userKey ? platform::foundation::ApplicationData::userFolderPath(place.root, *place.userKey) / "Logs"
                         : place.root / "Logs";
}

fs::path QVFileLogger::logFile(const Place& place) const {
    return logsFolder(place) / (platform::foundation::ApplicationData::safeFolderName(component_) + ".log");
}

fs::path QVFileLogger::logFile() const {
    flushAll();
    return logFile(currentPlace());
}

void QVFileLogger::append(std::string_view line) {
    bool wake = false;
    try {
        std::lock_guard lock(mutex_);
        const auto generation = userGeneration.load(std::memory_order_acquire);
        if (pending_.empty() || pending_.back().userGeneration != generation) {
            auto place = currentPlace();
            wake = pending_.empty();
            pending_.push_back({std::move(place), generation, {}, {}});
        }
        auto& batch = pending_.back();
        const auto maxBytes = std::min(kMaxLineBytes, maxFileBytes_ - 1);
        if (line.size() <= maxBytes) {
            batch.text += line;
        } else {
            batch.text += boundedLine(line, maxBytes);
        }
        batch.text += '\n';
        batch.lineEnds.push_back(batch.text.size());
    } catch (const std::exception&) {
        // No data root: the line stays in memory only.
        return;
    }
    if (wake && !Writer::shared().schedule(this)) {
        std::lock_guard fileLock(fileMutex_);
        flushPending();
    }
}

void QVFileLogger::flushPending() {
    std::vector<Batch> batches;
    std::size_t maxFileBytes = 0;
    {
        std::lock_guard lock(mutex_);
        batches.swap(pending_);
        maxFileBytes = maxFileBytes_;
    }
    for (const auto& batch : batches) writeBatch(batch, maxFileBytes);
}

void QVFileLogger::writeBatch(const Batch& batch, std::size_t maxFileBytes) {
    try {
        // Lines of a data root that was replaced and removed since are dropped, not written to a new one.
        if (batch.place.root != platform::foundation::ApplicationData::rootPath() &&
            !fs::is_directory(batch.place.root)) {
            return;
        }
        auto opened = openFileSize(batch.place);
        if (!opened && !(opened = openFile(batch.place))) return;
        // `size` counts the file and the lines of the run [runStart, lineStart) not yet written.
        std::size_t size = *opened;
        std::size_t runStart = 0;
        std::size_t lineStart = 0;
        const std::string_view text = batch.text;
        for (const auto lineEnd : batch.lineEnds) {
            const auto length = lineEnd - lineStart;
            if (size + length > maxFileBytes) {
                writeAll(fd_, text.substr(runStart, lineStart - runStart));
                runStart = lineStart;
                std::error_code error;
                fs::rename(openPath_, rotatedFile(openPath_), error);
                if (!error) {
                    opened = openFile(batch.place);
                    if (!opened) return;
                    size = *opened;
                }
            }
            size += length;
            lineStart = lineEnd;
        }
        writeAll(fd_, text.substr(runStart));
    } catch (const std::exception&) {
        // No data root: the lines are dropped.
    }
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
        std::lock_guard fileLock(logger->fileMutex_);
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
    flushAll();
    std::lock_guard fileLock(fileMutex_);
    const auto file = logFile(currentPlace());
    return readFile(rotatedFile(file)) + readFile(file);
}

void QVFileLogger::clear() {
    flushAll();
    std::lock_guard fileLock(fileMutex_);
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
    // Lines logged before keep the cap they were logged under.
    std::lock_guard fileLock(fileMutex_);
    flushPending();
    std::lock_guard lock(mutex_);
    maxFileBytes_ = bytes;
}

}  // namespace outside::quorvanesdk
