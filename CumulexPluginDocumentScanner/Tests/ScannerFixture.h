// What the scanner's tests share: a logger that records what the plugin reports, the fixture pictures,
// and a clean device (no camera, no permission asked yet, prompts that deny, an empty photo library).
#pragma once

#include "Evrander/CumulexLogger.h"
#include "Evrander/DeviceAuthorization.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Media/Camera.h"
#include "Platform/Media/MediaAuthorization.h"
#include "Platform/Media/PhotoLibrary.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace cumulexplugindocumentscanner::testing {

// Log lines as "<LEVEL> <task>: <message>", task starts as "start <task>", ends as "end <task>" with
// " [<code>]" when the task failed.
class RecordingLogger : public evrander::CumulexLogger {
public:
    evrander::CumulexLogLevel currentLogLevel() const override { return evrander::CumulexLogLevel::DEBUG; }
    // Ignored, so the level stays at DEBUG whatever a caller sets.
    void setCurrentLogLevel(evrander::CumulexLogLevel) override {}
    void log(const std::string& pluginId, const std::string& pluginVersion, const std::string& taskName,
             const std::string& message, evrander::CumulexLogLevel level) override {
        record(evrander::description(level) + " " + taskName + ": " + message, pluginId, pluginVersion);
    }
    void cumulexTaskStarted(const std::string& pluginId, const std::string& pluginVersion,
                            const std::string& taskName) override {
        record("start " + taskName, pluginId, pluginVersion);
    }
    void cumulexTaskEnded(const std::string& pluginId, const std::string& pluginVersion, const std::string& taskName,
                          const std::optional<platform::foundation::JSON>&,
                          const std::shared_ptr<const evrander::CumulexPluginFailure>& failure) override {
        // A null failure means that the task succeeded. The task's result is not recorded.
        record("end " + taskName + (failure ? " [" + failure->code() + "]" : ""), pluginId, pluginVersion);
    }

    // Returns a copy made under the lock, so a test can compare it while the scanner goes on
    // logging from another thread.
    std::vector<std::string> entries() const {
        std::lock_guard guard(mutex_);
        return entries_;
    }

private:
    void record(std::string entry, const std::string& pluginId, const std::string& pluginVersion) {
        std::lock_guard guard(mutex_);
        // A wrong plugin id or version marks the entry itself, so a test that compares whole lines
        // fails without a check of its own: "start ScanFromImage" would become "start
        // ScanFromImage (from Other)".
        if (pluginId != "DocumentScanner" || pluginVersion != "1.0.1") entry += " (from " + pluginId + ")";
        entries_.push_back(std::move(entry));
    }

    // Mutable so that the const entries() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// SCANNER_FIXTURES has to be defined as a macro when the tests are compiled.
inline const std::filesystem::path kFixtures = SCANNER_FIXTURES;

// Read in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string and no error, so a misspelt name shows up later as a refused image.
inline std::string fixtureBytes(const std::string& name) {
    std::ifstream file(kFixtures / name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline std::string fixtureBase64(const std::string& name) { return platform::foundation::base64Encoded(fixtureBytes(name)); }

// No camera, nothing asked yet, prompts that deny.
inline void resetDevice() {
    using evrander::DeviceAuthorization;
    using evrander::PermissionType;
    using platform::media::MediaAuthorization;
    using platform::media::MediaCapability;
    platform::media::Camera::detach();
    DeviceAuthorization::setStatus(PermissionType::camera, 0);
    DeviceAuthorization::setStatus(PermissionType::photoLibrary, 0);
    // Set explicitly, since a prompt answer given by an earlier test or row stays in force until
    // it is replaced.
    MediaAuthorization::setPromptAnswer(MediaCapability::camera, false);
    MediaAuthorization::setPromptAnswer(MediaCapability::photoLibrary, false);
}

inline void addToPhotoLibrary(const std::string& fixture, const std::string& name) {
    // Does nothing if the folder is already there.
    std::filesystem::create_directories(platform::media::PhotoLibrary::folder());
    // Without the overwrite option, copying onto a name left by an earlier test would throw.
    std::filesystem::copy_file(kFixtures / fixture, platform::media::PhotoLibrary::folder() / name,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace cumulexplugindocumentscanner::testing
