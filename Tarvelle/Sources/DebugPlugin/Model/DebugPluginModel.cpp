/*
 * Creation starts two asynchronous service requests, and their answers land in a mutex-guarded
 * Services object that the callbacks reach only weakly. prefetch() and setTTL() work with whatever
 * has arrived by the time they are called: they neither wait for a service nor queue the work.
 * navigate() and clearCaches() need neither service and depend only on what was passed at
 * creation.
 */
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"

#include "Corvessa/Prefetch/PrefetchService.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <iostream>
#include <mutex>

namespace tarvelle {

namespace {

void logDebugModel(const std::string& message, LogType level) { AppLogger::log(message, level, DebugPluginModel::kLogType); }

}  // namespace

// The services the manager handed over; the manager may answer on another thread.
struct DebugPluginModel::Services {
    // Guards both pointers below. It is held just long enough to store, test or copy one of them,
    // not while a service is being called.
    mutable std::mutex mutex;
    std::shared_ptr<corvessa::PrefetchService> prefetchService;
    std::shared_ptr<dastrel::DataServiceProtocol> dataService;
};

std::shared_ptr<DebugPluginModel> DebugPluginModel::make(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                                         std::function<void()> resetWithoutReload) {
    // Built with `new` because the constructor is private, which std::make_shared could not reach.
    std::shared_ptr<DebugPluginModel> model(new DebugPluginModel(std::move(platformAPI), std::move(resetWithoutReload)));
    const auto registry = model->platformAPI_ ? model->platformAPI_->serviceProvider() : nullptr;
    const auto manager =
        registry ? registry->service<gallowin::GallowinRequesting>(tessaline::ServiceIdentifier("GallowinManager", 1))
                 : nullptr;
    if (!manager) {
        logDebugModel("Gallowin is not available", LogType::error);
        return model;
    }
    model->requestServices(manager);
    return model;
}

DebugPluginModel::DebugPluginModel(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                   std::function<void()> resetWithoutReload)
    : platformAPI_(std::move(platformAPI)),
      resetWithoutReload_(std::move(resetWithoutReload)),
      services_(std::make_shared<Services>()) {}

void DebugPluginModel::requestServices(const std::shared_ptr<gallowin::GallowinRequesting>& manager) {
    // The callbacks hold Services weakly, so a manager that keeps them does not keep the services
    // alive. An answer that arrives after the model is gone finds nothing to lock and its service
    // is dropped.
    std::weak_ptr<Services> weakServices = services_;
    logDebugModel("Retrieving prefetch service", LogType::info);
    manager->requestPrefetchService([weakServices](std::shared_ptr<corvessa::PrefetchService> service,
                                                   platform::foundation::ErrorPtr error) {
        std::string failure;
        // An error wins over a service delivered along with it. Both failing branches leave a
        // non-empty `failure`, which doubles as the failure flag below, so a failed request logs
        // two error lines and stores nothing.
        if (error) {
            logDebugModel("Fail to request prefetch service: " + error->description(), LogType::error);
            failure = "other(error: " + error->description() + ")";
        } else if (!service) {
            logDebugModel("prefetch service is NOT available", LogType::error);
            failure = "prefetchServiceNotAvailable";
        }
        if (!failure.empty()) {
            logDebugModel("Prefetch service retrieved with error: " + failure, LogType::error);
            return;
        }
        if (const auto services = weakServices.lock()) {
            std::lock_guard lock(services->mutex);
            services->prefetchService = std::move(service);
        }
        logDebugModel("Retrieved prefetch service", LogType::info);
    });
    logDebugModel("Retrieving data service", LogType::info);
    // Sent without waiting for the prefetch answer. The two requests succeed or fail
    // independently, so a model can end up with one service and not the other.
    manager->requestDataService([weakServices](std::shared_ptr<dastrel::DataServiceProtocol> service,
                                               platform::foundation::ErrorPtr error) {
        std::string failure;
        if (error) {
            logDebugModel("Fail to request data service: " + error->description(), LogType::error);
            failure = "other(error: " + error->description() + ")";
        } else if (!service) {
            logDebugModel("data service is NOT available", LogType::error);
            failure = "dataServiceNotAvailable";
        }
        if (!failure.empty()) {
            logDebugModel("Data service retrieved with error: " + failure, LogType::error);
            return;
        }
        if (const auto services = weakServices.lock()) {
            std::lock_guard lock(services->mutex);
            services->dataService = std::move(service);
        }
        logDebugModel("Retrieved data service", LogType::info);
    });
}

bool DebugPluginModel::hasPrefetchService() const {
    std::lock_guard lock(services_->mutex);
    return services_->prefetchService != nullptr;
}

bool DebugPluginModel::hasDataService() const {
    std::lock_guard lock(services_->mutex);
    return services_->dataService != nullptr;
}

void DebugPluginModel::prefetch(const std::vector<corvessa::PageRef>& pageRefs,
                                const std::optional<corvessa::Locale>& locale,
                                std::function<void(const std::string&, bool)> update) {
    // Both callbacks keep their own copy of `update`, since statuses may come in after this call
    // has returned. An empty `update` is accepted, and the statuses are then only logged.
    corvessa::PrefetchConfig config(
        [update](const corvessa::PrefetchStatus& status) {
            const auto description = status.description();
            logDebugModel("Prefetch Status: " + description, LogType::info);
            if (update) update(description, false);
        },
        [update](const corvessa::AddressStatus& status) {
            const auto description = status.description();
            logDebugModel("Prefetch address status: " + description, LogType::info);
            if (update) update(description, true);
        },
        10, std::nullopt, false);
    // The pointer is copied under the lock and used after it is released. The copy keeps the
    // service alive during the call, and a status callback that runs at once can still call
    // hasPrefetchService() without blocking on a mutex this thread already holds.
    std::shared_ptr<corvessa::PrefetchService> service;
    {
        std::lock_guard lock(services_->mutex);
        service = services_->prefetchService;
    }
    // Returns without a log line and without calling `update`, so a caller showing progress must
    // not count on a first status. hasPrefetchService() tells the cases apart beforehand.
    if (!service) return;
    service->prefetch(pageRefs, std::move(config), locale);
}

void DebugPluginModel::navigate(const corvessa::PageRef& pageRef) {
    const auto navigation = platformAPI_ ? platformAPI_->navigation() : nullptr;
    if (!navigation) {
        logDebugModel("Could not obtain navigation.", LogType::error);
        return;
    }
    std::string text;
    // The page reference travels to the destination factory as JSON text. Conversion and dump both
    // sit inside the try, so a failure in either ends the navigation here instead of reaching the
    // screen, and it is written to standard output rather than to the log.
    try {
        text = platform::foundation::JSON(pageRef).dump();
    } catch (const std::exception& error) {
        std::cout << "Error encoding pageref: " << error.what() << std::endl;
        return;
    }
    const auto destination = tessaline::DestinationFactory::create(text, std::nullopt, std::nullopt);
    if (!destination) {
        logDebugModel("No destination for pageref: " + text, LogType::error);
        return;
    }
    navigation->go(*destination, false);
}

void DebugPluginModel::setTTL(std::optional<std::int64_t> metadataTTLSeconds,
                              std::optional<std::int64_t> recorddataTTLSeconds) {
    // Taken out under the lock as in prefetch(), so the service is called with the mutex free.
    std::shared_ptr<dastrel::DataServiceProtocol> dataService;
    {
        std::lock_guard lock(services_->mutex);
        dataService = services_->dataService;
    }
    if (!dataService) {
        logDebugModel("Data service is not available.", LogType::error);
        return;
    }
    // A lifetime the data service cannot take in milliseconds is refused rather than wrapped around.
    const auto accepted = [](std::optional<std::int64_t> seconds, const char* what) {
        // Absent, zero and negative values leave without a log line, as they mean "leave this
        // lifetime alone"; only a value that is too large is reported.
        if (!seconds || *seconds <= 0) return false;
        // The limit is 2147483 after integer division. 2147483 seconds become 2147483000 ms, which
        // fits in a 32-bit int, while 2147484 seconds would become 2147484000, past the maximum of
        // 2147483647.
        if (*seconds > kMaxTTLSeconds) {
            logDebugModel(std::string(what) + " TTL out of range: " + std::to_string(*seconds) + " secs", LogType::error);
            return false;
        }
        return true;
    };
    // Each lifetime is judged separately, so a refused metadata value does not stop the
    // record-data value from being set.
    if (accepted(metadataTTLSeconds, "Metadata")) {
        const auto seconds = *metadataTTLSeconds;
        // The product is computed in 64 bits and narrowed only after the range check: 30 seconds
        // are sent as 30000. The callback captures `seconds` by value because it may run after
        // this function has returned.
        dataService->setMetadataTTL(static_cast<int>(seconds * 1000), [seconds] {
            logDebugModel("Metadata TTL set to " + std::to_string(seconds) + " secs", LogType::info);
        });
    }
    if (accepted(recorddataTTLSeconds, "Record Data")) {
        const auto seconds = *recorddataTTLSeconds;
        dataService->setUiApiRecordTTL(static_cast<int>(seconds * 1000), [seconds] {
            logDebugModel("Record Data TTL set to " + std::to_string(seconds) + " secs", LogType::info);
        });
    }
}

void DebugPluginModel::clearCaches() {
    // Calling an empty std::function throws std::bad_function_call, so a missing reset is stopped
    // here and never reaches the background queue.
    if (!resetWithoutReload_) return;
    platform::dispatch::DispatchQueue::global()->async(resetWithoutReload_);
}

}  // namespace tarvelle
