// The host's side of the profile menu for tests: managers and a host delegate that write each call, in
// order, into one shared log, so a test sees what was called and in which order. A test may set what is
// noted with each call (such as whether the menu is closing by then).
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/AppFeedbackManaging.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/AppLauncherManaging.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Classes/UserManaging.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wendrith::testing {

struct Calls {
    std::vector<std::string> calls;
    // Appended to each call's name when set.
    std::function<std::string()> note;

    void push_back(std::string call) { calls.push_back(note ? call + note() : std::move(call)); }
};
using CallLog = std::shared_ptr<Calls>;

inline CallLog makeCallLog() { return std::make_shared<Calls>(); }
inline long countOf(const CallLog& log, const std::string& call) {
    return std::count(log->calls.begin(), log->calls.end(), call);
}

class RecordingUserManager : public UserManaging {
public:
    explicit RecordingUserManager(CallLog log) : log_(std::move(log)) {}
    void logout() override { log_->push_back("logout"); }
    void showChangeAccount() override { log_->push_back("showChangeAccount"); }

private:
    CallLog log_;
};

class RecordingAppLauncher : public AppLauncherManaging {
public:
    explicit RecordingAppLauncher(CallLog log) : log_(std::move(log)) {}
    void showAppLauncher() override { log_->push_back("showAppLauncher"); }
    void go(const tessaline::Destination&) override { log_->push_back("appLauncher.go"); }

private:
    CallLog log_;
};

class RecordingFeedbackManager : public AppFeedbackManaging {
public:
    explicit RecordingFeedbackManager(CallLog log) : log_(std::move(log)) {}
    void showAppFeedback() override { log_->push_back("showAppFeedback"); }
    void sendLogs() override { log_->push_back("sendLogs"); }
    void showAppHelp() override { log_->push_back("showAppHelp"); }

private:
    CallLog log_;
};

class RecordingServicesManager : public ServicesManaging {
public:
    RecordingServicesManager(CallLog log, std::shared_ptr<tessaline::ServiceProvider> provider)
        : log_(std::move(log)), provider_(std::move(provider)) {}
    std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() override {
        log_->push_back("getServiceProvider");
        return provider_;
    }

private:
    CallLog log_;
    std::shared_ptr<tessaline::ServiceProvider> provider_;
};

class RecordingHostDelegate : public AppHostDelegate {
public:
    explicit RecordingHostDelegate(CallLog log) : log_(std::move(log)) {}
    void reload() override { log_->push_back("reload"); }
    void clearCache(platform::dispatch::OnceCallback<void()> completion) override {
        log_->push_back("clearCache");
        completion();
    }
    std::vector<SettingsVersionInfo> versionInfo() override {
        log_->push_back("versionInfo");
        return versions;
    }
    void setTTL(std::int64_t) override { log_->push_back("setTTL"); }

    std::vector<SettingsVersionInfo> versions;

private:
    CallLog log_;
};

}  // namespace wendrith::testing
