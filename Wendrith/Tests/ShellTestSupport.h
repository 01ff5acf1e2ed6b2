// What the shell's tests share: a main bundle in a temporary folder (tab documents, images, texts), a
// host that records every call the shell makes (factory, managers, delegate), and tab documents.
//
// Thread safety: main thread, except the recorders, which lock.
#pragma once

#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/TestImages.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/ViewController.h"
#include "Tessaline/Destination.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/PluginNavigation.h"
#include "Wendrith/Classes/ApplicationAPI.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/WendrithPlatformAPIFactory.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wendrith::testing {

inline tessaline::User testUser(std::optional<platform::foundation::URL> avatarURL = std::nullopt) {
    return tessaline::User("005", tessaline::Org("00D", std::nullopt), "user@example.com", "Test User", std::nullopt,
                           std::move(avatarURL));
}

// A main bundle in a temporary folder holding the given files; the shell's own bundle stays the one
// the build put beside the test executable.
class TemporaryMainBundle {
public:
    explicit TemporaryMainBundle(const std::map<std::string, std::string>& files = {}) {
        static const auto shellBundle = platform::foundation::Bundle::main()->bundlePath() / "Wendrith.bundle";
        platform::foundation::Bundle::registerNamed("Wendrith", shellBundle);
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("wendrith-main-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        for (const auto& [name, content] : files) write(name, content);
        platform::foundation::Bundle::setMain(folder_);
    }
    ~TemporaryMainBundle() { std::filesystem::remove_all(folder_); }
    TemporaryMainBundle(const TemporaryMainBundle&) = delete;
    TemporaryMainBundle& operator=(const TemporaryMainBundle&) = delete;

    void write(const std::string& name, const std::string& content) {
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }

private:
    std::filesystem::path folder_;
};

// A tab route object: {"id", "label", "iconURL", "pageRef"} with the members given.
inline nlohmann::json route(const std::string& id, std::optional<std::string> label,
                            std::optional<std::string> iconURL, std::optional<nlohmann::json> pageRef) {
    nlohmann::json value{{"id", id}};
    if (label) value["label"] = *label;
    if (iconURL) value["iconURL"] = *iconURL;
    if (pageRef) value["pageRef"] = *pageRef;
    return value;
}

inline nlohmann::json recordPage(const std::string& recordId) {
    return {{"type", "standard__recordPage"}, {"attributes", {{"recordId", recordId}, {"objectApiName", "Account"}}}};
}

inline nlohmann::json namedPage(const std::string& type) { return {{"type", type}, {"attributes", nlohmann::json::object()}}; }

// A tab-bar document with the given routes.
inline std::string tabDocument(const std::vector<nlohmann::json>& routes) {
    return nlohmann::json{{"appType", "Tabs"}, {"apiName", "tabs"}, {"label", "Tabs"}, {"logo", "logo"},
                          {"id", "1"},         {"routes", routes}}
        .dump();
}

// The destination a page reference text makes; empty when the text makes none.
inline tessaline::AnyDestination pageDestination(const std::string& json) {
    return tessaline::DestinationFactory::create(json, std::nullopt, {});
}

// The page reference type of a destination; empty for a destination without one.
inline std::string pageType(const tessaline::Destination& destination) {
    const auto* representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
    return representable ? representable->pageReference().type() : std::string();
}

// Every call the shell makes of the host, in order: "logout", "showAppLauncher", "go:<page type>", ...
class HostCalls {
public:
    void add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// The capabilities the factory put into the platform API of one name.
struct MadeAPI {
    std::string name;
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation;
    std::shared_ptr<testsupport::RecordingLogger> logger;
    std::shared_ptr<testsupport::InMemoryCache> cache;
    // The registry the API was made over, held weakly: the shell owns it.
    std::weak_ptr<tessaline::ServiceProvider> serviceProvider;
};

// The host's factory: a platform API per call with recording capabilities and the network given (the
// one given for its name, else the common one), for a user with the avatar given.
class RecordingFactory : public WendrithPlatformAPIFactory {
public:
    std::shared_ptr<tessaline::Network> network;
    std::map<std::string, std::shared_ptr<tessaline::Network>> networkFor;
    std::optional<platform::foundation::URL> avatarURL;

    std::shared_ptr<tessaline::PlatformAPI> generate(const std::string& pluginName,
                                                     std::shared_ptr<tessaline::ServiceProvider> serviceProvider) override {
        MadeAPI made{pluginName, std::make_shared<testsupport::RecordingInstrumentation>(),
                     std::make_shared<testsupport::RecordingLogger>(), std::make_shared<testsupport::InMemoryCache>(),
                     serviceProvider};
        made.cache->seed("entry", platform::foundation::Data{});
        made_.push_back(made);
        const auto named = networkFor.find(pluginName);
        return std::make_shared<tessaline::PlatformAPI>(testUser(avatarURL), nullptr,
                                                        named == networkFor.end() ? network : named->second, made.cache,
                                                        made.instrumentation, nullptr, made.logger, serviceProvider);
    }
    const std::vector<MadeAPI>& made() const { return made_; }
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& made : made_) names.push_back(made.name);
        return names;
    }
    // The last API made for `name`.
    const MadeAPI& api(const std::string& name) const {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (it->name == name) return *it;
        }
        throw std::out_of_range("no platform API made for " + name);
    }

private:
    std::vector<MadeAPI> made_;
};

// The host's managers and settings delegate, recording into one list.
class RecordingHost : public UserManaging,
                      public AppLauncherManaging,
                      public AppFeedbackManaging,
                      public AppHostDelegate {
public:
    explicit RecordingHost(std::shared_ptr<HostCalls> calls) : calls_(std::move(calls)) {}

    void logout() override { calls_->add("logout"); }
    void showChangeAccount() override { calls_->add("showChangeAccount"); }
    void showAppLauncher() override { calls_->add("showAppLauncher"); }
    void go(const tessaline::Destination& to) override { calls_->add("go:" + pageType(to)); }
    void showAppFeedback() override { calls_->add("showAppFeedback"); }
    void sendLogs() override { calls_->add("sendLogs"); }
    void showAppHelp() override { calls_->add("showAppHelp"); }
    void reload() override { calls_->add("reload"); }
    void clearCache(platform::dispatch::OnceCallback<void()> completion) override {
        calls_->add("clearCache");
        completion();
    }
    std::vector<SettingsVersionInfo> versionInfo() override {
        calls_->add("versionInfo");
        return {{"Shell", "1.0"}};
    }
    void setTTL(std::int64_t) override { calls_->add("setTTL"); }

private:
    std::shared_ptr<HostCalls> calls_;
};

// The record the host hands the shell, all managers played by one recording host.
inline ApplicationAPI applicationAPI(const std::shared_ptr<RecordingHost>& host) {
    return ApplicationAPI{host, nullptr, host, host};
}

}  // namespace wendrith::testing

namespace wendrith::testing {

// A plugin screen: a plain controller titled after the destination it shows (its page type, or its
// action name), for the titles listed in `only` (every one when empty).
class TitledScreens : public tessaline::PluginNavigation {
public:
    explicit TitledScreens(std::string prefix, std::vector<std::string> only = {})
        : prefix_(std::move(prefix)), only_(std::move(only)) {}
    bool canHandle(const tessaline::Destination& destination) override {
        const auto shown = title(destination);
        return !shown.empty() && (only_.empty() || std::find(only_.begin(), only_.end(), shown) != only_.end());
    }
    std::optional<tessaline::DestinationController> destinationController(const tessaline::Destination& destination) override {
        auto screen = platform::ui::make<platform::ui::ViewController>();
        screen->setTitle(prefix_ + title(destination));
        shown.push_back(screen);
        return tessaline::DestinationController(screen, std::nullopt);
    }
    std::vector<std::shared_ptr<platform::ui::ViewController>> shown;

private:
    // The page type, or for a quick action its action name; empty for what the plugin does not show.
    static std::string title(const tessaline::Destination& destination) {
        const auto* page = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
        if (!page) return "";
        const auto& attributes = page->pageReference().attributes();
        if (attributes.is_object() && attributes.contains("actionName") && attributes["actionName"].is_string()) {
            return attributes["actionName"].get<std::string>();
        }
        return page->pageReference().type();
    }

    std::string prefix_;
    std::vector<std::string> only_;
};

}  // namespace wendrith::testing
