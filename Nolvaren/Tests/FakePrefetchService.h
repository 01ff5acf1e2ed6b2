// The runtime service manager's prefetch side for the runtime plugin's tests: a prefetch service that
// keeps every run it is handed so a test can report on it (from any thread), optionally finishing each
// run by itself, and a service manager that hands it out at once or when the test says.
//
// Unlike the real service, which lets a run's handlers go when the run ends, the held service keeps them
// so a test can also report past the end. The handlers may own their caller, which owns the registry
// that holds this service: a fixture calls releaseRuns() when its test ends to break that cycle.
#pragma once

#include "Corvessa/Prefetch/PrefetchService.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nolvaren::testing {

class HeldPrefetchService : public corvessa::PrefetchService {
public:
    struct Run {
        std::vector<corvessa::PageRef> pageRefs;
        corvessa::PrefetchConfig config;
    };

    using PrefetchService::prefetch;
    std::optional<std::string> prefetch(const std::vector<corvessa::PageRef>& pageRefs, corvessa::PrefetchConfig config,
                                        const std::optional<corvessa::Locale>&) override {
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            runs_.push_back({pageRefs, std::move(config)});
            index = runs_.size() - 1;
        }
        if (autoFinish) {
            for (const auto& pageRef : pageRefs) address(index, corvessa::AddressStatusState::completed, pageRef);
            state(index, corvessa::PrefetchStatusState::done);
        }
        return "run-" + std::to_string(index);
    }
    void cancel(const std::string&) override {}

    // Reports a state of run `index`.
    void state(std::size_t index, corvessa::PrefetchStatusState state) {
        auto handler = run(index).config.onStateChanged;
        if (handler) handler(corvessa::PrefetchStatus{state, std::nullopt, std::nullopt});
    }
    // Reports one address status of run `index`, with the reasons of a rejection.
    void address(std::size_t index, corvessa::AddressStatusState state, corvessa::PageRef pageRef,
                 std::optional<std::vector<std::string>> reasons = std::nullopt) {
        auto handler = run(index).config.onAddressProcessed;
        if (handler) handler(corvessa::AddressStatus{state, std::move(pageRef), std::move(reasons)});
    }
    Run run(std::size_t index) const {
        std::lock_guard lock(mutex_);
        return runs_.at(index);
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return runs_.size();
    }
    // Drops every run and its handlers, outside the lock: a run dropped before its end still answers its
    // caller, which may call back into this service.
    void releaseRuns() {
        std::vector<Run> released;
        {
            std::lock_guard lock(mutex_);
            released.swap(runs_);
        }
    }
    // Every page reference handed over, in order.
    std::vector<corvessa::PageRef> allPageRefs() const {
        std::lock_guard lock(mutex_);
        std::vector<corvessa::PageRef> all;
        for (const auto& run : runs_) all.insert(all.end(), run.pageRefs.begin(), run.pageRefs.end());
        return all;
    }

    // Each run completes every page reference and reports done as soon as it is handed over.
    bool autoFinish = false;

private:
    mutable std::mutex mutex_;
    std::vector<Run> runs_;
};

// Hands out `service` (may be null) at once, or keeps the requests until answer() when `holdAnswers`.
class PrefetchServicesManager : public gallowin::GallowinRequesting {
public:
    explicit PrefetchServicesManager(std::shared_ptr<corvessa::PrefetchService> service) : service_(std::move(service)) {}

    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override {
        if (holdAnswers) {
            held_.push_back(std::move(callback));
            return;
        }
        callback(service_, nullptr);
    }
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override { callback(nullptr, nullptr); }
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override { callback(nullptr, nullptr); }
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override { callback(nullptr, nullptr); }

    // Answers the kept requests with the service.
    void answer() {
        auto held = std::move(held_);
        for (auto& callback : held) callback(service_, nullptr);
    }

    bool holdAnswers = false;

private:
    std::shared_ptr<corvessa::PrefetchService> service_;
    std::vector<Callback<corvessa::PrefetchService>> held_;
};

}  // namespace nolvaren::testing
