// Helpers shared by the runtime tests: a recording log sink, a private temporary folder that also
// serves as the application-data root, and short forms for URLs, futures and download errors.
#pragma once

#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/URL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace corvessa::testing {

// The lightning mark the console puts before timings.
inline const std::string kBolt = "\u26A1\uFE0F";

// A URL the test knows to be valid.
inline platform::foundation::URL url(const std::string& text) { return *platform::foundation::URL::fromString(text); }

// The future's value; the test fails when it is not ready within `timeout` (and then waits on).
template <class T>
T await(std::future<T>& future, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    EXPECT_EQ(future.wait_for(timeout), std::future_status::ready);
    return future.get();
}

// The download error an error pointer holds; throws std::bad_cast for any other error.
inline const DownloadError& downloadError(const platform::foundation::ErrorPtr& error) {
    return dynamic_cast<const DownloadError&>(*error);
}

// Points the logger's sink at itself for its lifetime and removes the sink and captures afterwards. The
// lines live in state shared with the sink, since a message logged on another thread while the recorder
// goes may still reach the sink it replaced.
class LogRecorder {
public:
    LogRecorder() {
        Logger::setLogAction([state = state_](const std::string& line, LogLevel level) {
            std::lock_guard lock(state->mutex);
            state->lines.emplace_back(line, level);
        });
    }
    ~LogRecorder() {
        Logger::setLogAction(nullptr);
        ConsoleCapture::destroyDebugConsoleLoggers();
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(state_->mutex);
        std::vector<std::string> result;
        for (const auto& entry : state_->lines) result.push_back(entry.first);
        return result;
    }
    std::vector<std::pair<std::string, LogLevel>> entries() const {
        std::lock_guard lock(state_->mutex);
        return state_->lines;
    }
    void clear() {
        std::lock_guard lock(state_->mutex);
        state_->lines.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::pair<std::string, LogLevel>> lines;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A fresh folder under the system's temporary folder, made the application-data root while it lives.
class TemporaryDataRoot {
public:
    TemporaryDataRoot() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("corvessa-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
        platform::foundation::ApplicationData::setRoot(path_);
    }
    ~TemporaryDataRoot() {
        platform::foundation::ApplicationData::setRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDataRoot(const TemporaryDataRoot&) = delete;
    TemporaryDataRoot& operator=(const TemporaryDataRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path consoleFolder() const { return path_ / "Library"; }

private:
    std::filesystem::path path_;
};

}  // namespace corvessa::testing
