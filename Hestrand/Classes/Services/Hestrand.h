// The object metadata service, registered as ("Hestrand", 1): tells the rest of the system how to
// present the platform's object types (labels, plural labels, whether records can be created, theme
// colour and icon URLs) for record ids, list-view ids or object API names, and answers search and
// compact layouts by object API name. It is a facade over four data services that each download one
// kind of metadata and keep it in the cache.
//
// Creating it starts a prefetch of the object descriptions and theme items, whose progress is the
// observable `primerState`. Requests by id wait for a running prefetch (and start a new one when the
// caches are not fresh); requests by name do not.
//
// Every request is answered exactly once. Presentation requests still pending when the service is
// destroyed are answered then, with an empty dictionary, on the destroying thread.
//
// Thread safety: every operation may be called from any thread. The two loads of a prefetch start on
// the given concurrent queue; completions run on the thread that delivered the last value (a data
// service's queue, the transport's thread, or the caller's thread when layouts come from the cache).
// State changes are serialised; observers of `primerState` are notified on the changing thread.
#pragma once

#include "Hestrand/Classes/DataServices/CompactLayoutDataService.h"
#include "Hestrand/Classes/DataServices/KObjectsDataService.h"
#include "Hestrand/Classes/DataServices/LayoutDataService.h"
#include "Hestrand/Classes/DataServices/ThemeDataService.h"
#include "Hestrand/Classes/Services/HestrandServicing.h"
#include "Hestrand/Export.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/Publisher.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceIdentifier.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hestrand {

class HESTRAND_EXPORT Hestrand final : public HestrandServicing,
                                       public platform::reactive::ObservableObject,
                                       public std::enable_shared_from_this<Hestrand> {
public:
    // Progress of the prefetch. Failed states are equal when their errors' descriptions are.
    class State {
    public:
        enum class Kind { failed, isLoading, loaded };

        static State failed(platform::foundation::ErrorPtr error) { return State(Kind::failed, std::move(error)); }
        static State isLoading() { return State(Kind::isLoading, nullptr); }
        static State loaded() { return State(Kind::loaded, nullptr); }

        Kind kind() const { return kind_; }
        // The error of a failed state; empty otherwise.
        const platform::foundation::ErrorPtr& error() const { return error_; }
        // "isLoading", "loaded" or "failed(<description>)".
        std::string description() const;

        bool operator==(const State& other) const;

    private:
        State(Kind kind, platform::foundation::ErrorPtr error) : kind_(kind), error_(std::move(error)) {}
        Kind kind_;
        platform::foundation::ErrorPtr error_;
    };

    struct Constants {
        // The label of the concurrent queue that the creator passes in.
        static constexpr const char* queueLabel = "Hestrand.queue";
    };

    static tessaline::ServiceIdentifier serviceIdentifier() { return tessaline::ServiceIdentifier("Hestrand", 1); }

    // Creates the four data services over the network, cache and logger of `api` and starts a prefetch.
    // `cacheTimeout` is the age in seconds after which downloaded metadata is fetched again (the host
    // passes 604800); `theme` picks colours and icons (the host passes "theme4"); the prefetch loads start
    // on `queue`. Throws HestrandError::requiredAPI when `api` lacks the network, the cache or the
    // logger; nothing is then logged or sent. The data services share `clock`, as network answers may keep
    // them alive past the service. REQUIRES: `queue` is set.
    static std::shared_ptr<Hestrand> create(
        const tessaline::PlatformAPI& api, double cacheTimeout, std::string theme,
        std::shared_ptr<platform::dispatch::DispatchQueue> queue,
        std::shared_ptr<platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem());
    ~Hestrand() override;
    Hestrand(const Hestrand&) = delete;
    Hestrand& operator=(const Hestrand&) = delete;

    // The service has everything it needs from its creation; the platform API is not used.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    State primerState() const;
    // The present state, then every new one.
    platform::reactive::Publisher<State> primerStatePublisher() const;
    // True when the state is loaded and both the theme list and the object descriptions are fresh.
    bool primedAndCached() const;

    // Loads object descriptions and theme items into their caches: the state becomes isLoading, then
    // failed as soon as a load fails, or loaded once both have ended without an error.
    void prefetch();
    // Calls `completion` once the state is no longer isLoading; starts a prefetch first when none runs.
    void waitForPrefetch(std::function<void()> completion);

    void objectPresentationInfoForIds(const std::vector<std::string>& ids, PresentationCompletion completion) override;
    void objectPresentationInfoForApiNames(const std::vector<std::string>& apiNames,
                                           PresentationCompletion completion) override;
    void objectLayoutInfoForApiNames(const std::vector<std::string>& apiNames, LayoutCompletion completion) override;
    void objectCompactLayoutInfoForApiNames(const std::vector<std::string>& apiNames,
                                            CompactLayoutCompletion completion) override;

private:
    class PendingRequest;

    Hestrand(RequiredAPI api, double cacheTimeout, std::string theme,
             std::shared_ptr<platform::dispatch::DispatchQueue> queue,
             std::shared_ptr<platform::foundation::Clock> clock);

    // Starts a prefetch: sets isLoading and returns the prefetch's generation.
    std::uint64_t beginPrefetch();
    // Sets the state that prefetch `generation` reached; a prefetch that a later one replaced changes
    // nothing, so its late answers cannot overwrite the newer prefetch's state.
    void setState(const State& state, std::uint64_t generation);
    // Sets loaded when prefetch `generation` is still the current one and loading, running `onChange`
    // first; answers whether it did.
    bool markLoadedIfLoading(std::uint64_t generation, const std::function<void()>& onChange);
    std::shared_ptr<PendingRequest> registerRequest(PresentationCompletion completion);
    void answer(const std::shared_ptr<PendingRequest>& request, std::map<std::string, ObjectPresentationInfo> result);
    void objectPresentationInfoForIdsOnceLoaded(const std::vector<std::string>& ids,
                                                const std::shared_ptr<PendingRequest>& request);
    ObjectPresentationInfo createObjectPresentationInfo(const KObject& kObject,
                                                        const std::optional<KObject>& kObjectInstance,
                                                        const std::map<std::string, ThemeItem>& themes) const;
    void log(const std::string& message, tessaline::LogLevel level = tessaline::LogLevel::info) const;

    const std::shared_ptr<tessaline::Logger> logger_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    const std::shared_ptr<ThemeDataService> themeDataService_;
    const std::shared_ptr<KObjectsDataService> kObjectsDataService_;
    const std::shared_ptr<LayoutDataService> layoutDataService_;
    const std::shared_ptr<CompactLayoutDataService> compactLayoutDataService_;
    const std::string theme_;

    // Serialises state changes with their announcements; recursive because observers may change the
    // state again from inside an announcement.
    std::recursive_mutex publishMutex_;
    mutable std::mutex stateMutex_;  // guards state_, prefetchGeneration_ and waiters_
    State state_ = State::isLoading();
    std::uint64_t prefetchGeneration_ = 0;
    std::vector<std::function<void()>> waiters_;
    platform::reactive::Published<State> primerState_{*this, State::isLoading()};

    std::mutex pendingMutex_;  // guards pending_ and nextRequestId_
    std::map<std::uint64_t, std::shared_ptr<PendingRequest>> pending_;
    std::uint64_t nextRequestId_ = 1;
};

}  // namespace hestrand
