// Stand-ins around the runtime plugin's primers: a quick-action service that answers from tables (on the
// main queue, as the real one does) and records what it was asked, a priming service that records
// registrations, and an icon service that records the icons asked for.
#pragma once

#include "Ivrendale/PrimingService.h"
#include "Orvessel/Classes/OrvesselProviding.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/QuickAction.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace nolvaren::testing {

// Null attributes are replaced by an empty object, so quickAction("Account.view") carries {} while
// a caller that passes an imageURL keeps its own object.
inline tessaline::QuickAction quickAction(const std::string& name, platform::foundation::JSON attributes = {}) {
    return tessaline::QuickAction(name, attributes.is_null() ? platform::foundation::JSON::object() : attributes,
                                  std::nullopt, std::nullopt, std::nullopt);
}

class TableQuickActions : public pellimore::QuickActionServicing {
public:
    using ByType = std::map<std::string, std::vector<tessaline::QuickAction>>;
    struct Request {
        std::vector<std::string> objectTypes;
        pellimore::QuickActionRequestType requestType;
        bool useCache;
    };

    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}

    // The request is recorded and the tables are read before this returns; just the callback waits
    // for the main queue. A type with no entry in the table is left out of the result and is not
    // an error, so asking for Contact with an Account table succeeds with an empty map.
    void fetchQuickActions(const std::vector<std::string>& objectApiNames, pellimore::QuickActionRequestType requestType,
                           bool useCacheIfAvailable, Callback callback) override {
        requests.push_back({objectApiNames, requestType, useCacheIfAvailable});
        // A request type other than All is answered from layoutActions and failLayout.
        const bool all = requestType == pellimore::QuickActionRequestType::All;
        pellimore::QuickActionFetchResult result;
        for (const auto& type : objectApiNames) {
            const auto& table = all ? allActions : layoutActions;
            if (auto found = table.find(type); found != table.end()) result.quickActions[type] = found->second;
        }
        const bool fail = all ? failAll : failLayout;
        // The result and the failure flag are captured by value, so a test that changes the tables
        // or flags after the call does not alter an answer already queued.
        platform::dispatch::DispatchQueue::main()->async([callback = std::move(callback), result, fail] {
            callback(fail ? platform::foundation::Result<pellimore::QuickActionFetchResult>::failure(
                                platform::foundation::makeError(platform::foundation::GenericError("offline")))
                          : platform::foundation::Result<pellimore::QuickActionFetchResult>::success(result));
        });
    }

    std::size_t count(pellimore::QuickActionRequestType type) const {
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.requestType == type; }));
    }

    ByType allActions;
    ByType layoutActions;
    bool failAll = false;
    bool failLayout = false;
    std::vector<Request> requests;
};

class RecordingPrimingService : public ivrendale::PrimingService {
public:
    void registerPrimer(std::shared_ptr<ivrendale::Primeable> primer) override { primers.push_back(std::move(primer)); }
    // std::erase drops each entry equal to the pointer, and the counter rises even when nothing
    // matched, so unregistered counts calls rather than removals.
    void unregisterPrimer(const std::shared_ptr<ivrendale::Primeable>& primer) override {
        std::erase(primers, primer);
        ++unregistered;
    }
    std::vector<std::shared_ptr<ivrendale::Primeable>> primers;
    int unregistered = 0;
};

class RecordingIcons : public orvessel::OrvesselProviding {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    using OrvesselProviding::fetchImageBy;
    // The completion runs before the identifier is returned, so a caller cannot rely on having the
    // identifier inside its completion. The using declaration above keeps other overloads of the
    // base visible, which this override would otherwise hide.
    platform::foundation::UUID fetchImageBy(const std::string& iconUrl, std::optional<orvessel::DefaultImageInfo>,
                                            Completion completion) override {
        {
            // The lock ends before the completion runs: the mutex is not recursive, and a
            // completion that called urls() would otherwise deadlock.
            std::lock_guard lock(mutex_);
            urls_.push_back(iconUrl);
        }
        completion(orvessel::IconResponse{});
        return platform::foundation::UUID::random();
    }
    void cancelFetch(const platform::foundation::UUID&) override {}
    std::vector<std::string> urls() const {
        std::lock_guard lock(mutex_);
        return urls_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> urls_;
};

}  // namespace nolvaren::testing
