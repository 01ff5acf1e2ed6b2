/*
 * Answers from one process-wide record of three values, filled from uname on first use and guarded
 * by a single mutex. Getters return copies, setters replace one value each, and reset() fills the
 * whole record anew. The tablet question bypasses the record and asks the UI layer.
 */
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"

#include "Platform/UI/Application.h"

#include <sys/utsname.h>

#include <mutex>
#include <utility>

namespace outside::quorvanesdk {

namespace {

struct DeviceValues {
    std::optional<std::string> platform;
    std::string model;
    std::string systemVersion;
};

DeviceValues machineValues() {
    // These values stand when uname fails: no platform identifier, the model "Linux" and an empty
    // version.
    DeviceValues values{std::nullopt, "Linux", ""};
    utsname names{};
    if (::uname(&names) == 0) {
        values.platform = std::string("linux-") + names.machine;
        values.systemVersion = names.release;
    }
    return values;
}

struct State {
    std::mutex mutex;
    DeviceValues values = machineValues();
};

State& state() {
    // Never destroyed, so a call made during static destruction still finds the mutex and the
    // values alive.
    static auto* instance = new State();
    return *instance;
}

}  // namespace

std::optional<std::string> QVDeviceInfo::platform() {
    std::lock_guard lock(state().mutex);
    return state().values.platform;
}

std::string QVDeviceInfo::model() {
    std::lock_guard lock(state().mutex);
    return state().values.model;
}

std::string QVDeviceInfo::systemVersion() {
    std::lock_guard lock(state().mutex);
    return state().values.systemVersion;
}

void QVDeviceInfo::setPlatform(std::optional<std::string> platform) {
    std::lock_guard lock(state().mutex);
    state().values.platform = std::move(platform);
}

void QVDeviceInfo::setModel(std::string model) {
    std::lock_guard lock(state().mutex);
    state().values.model = std::move(model);
}

void QVDeviceInfo::setSystemVersion(std::string version) {
    std::lock_guard lock(state().mutex);
    state().values.systemVersion = std::move(version);
}

void QVDeviceInfo::reset() {
    std::lock_guard lock(state().mutex);
    state().values = machineValues();
}

bool QVDeviceInfo::currentDeviceIsIPad() {
    // Follows the UI layer's idiom alone; setModel() and setPlatform() do not change the answer.
    return ::platform::ui::Application::shared().currentDevice().idiom == ::platform::ui::Idiom::pad;
}

}  // namespace outside::quorvanesdk
