/*
 * Maps container reports to observability activities. A start report opens an activity and keeps
 * it, in one slot for the boot and in a list for the routes; the matching end report takes it out
 * under the mutex and stops it after the lock is released. Taking it out is what keeps a second
 * end report from stopping the same activity again.
 */
#include "Corvessa/MHC/O11yInstrumentation.h"

#include <algorithm>

namespace corvessa {

namespace {

using outside::observability::Activity;
using outside::observability::InstrumentationContext;
using outside::observability::InstrumentationOptions;

constexpr const char* kOwnerType = "O11yInstrumentation";
constexpr const char* kBootActivity = "ContainerBoot";
constexpr const char* kRouteActivity = "ContainerRoute";

// Accepts a null activity, so an end report without a running boot does nothing. The error has to
// be recorded while the activity is still running.
void end(const std::shared_ptr<Activity>& activity, const platform::foundation::ErrorPtr& error) {
    if (!activity) return;
    if (error) activity->recordError(*error);
    activity->stop();
}

}  // namespace

O11yInstrumentation::O11yInstrumentation(const std::shared_ptr<outside::observability::InstrumentedSession>& session)
    : instrumentation_(session->instrumentation(kOwnerType)) {}

void O11yInstrumentation::bootDidStart() {
    std::shared_ptr<Activity> older;
    {
        std::lock_guard lock(mutex_);
        // The exchange stores the new activity and hands back the one it displaces, so a boot that
        // never ended is still stopped.
        older = std::exchange(boot_, instrumentation_->startActivity(kBootActivity, InstrumentationOptions{}));
    }
    end(older, nullptr);
}

void O11yInstrumentation::bootDidEnd(platform::foundation::ErrorPtr error) {
    std::shared_ptr<Activity> boot;
    {
        std::lock_guard lock(mutex_);
        boot = std::exchange(boot_, nullptr);
    }
    end(boot, error);
}

void O11yInstrumentation::routeDidStart(const PageReferenceRoute& route,
                                        const std::optional<InstrumentationContext>& context) {
    InstrumentationOptions options;
    if (context) options.context = std::make_shared<const InstrumentationContext>(*context);
    auto activity = instrumentation_->startActivity(kRouteActivity, options);
    std::lock_guard lock(mutex_);
    // Appending keeps the routes in start order, on which the search in routeDidEnd relies.
    routes_.emplace_back(route, std::move(activity));
}

void O11yInstrumentation::routeDidEnd(const PageReferenceRoute& route, platform::foundation::ErrorPtr error) {
    std::shared_ptr<Activity> activity;
    {
        std::lock_guard lock(mutex_);
        // Finds the oldest equal route: with A, B, A running, ending A removes the first and
        // leaves B, A.
        auto found =
            std::find_if(routes_.begin(), routes_.end(), [&](const auto& entry) { return entry.first == route; });
        if (found == routes_.end()) return;
        activity = std::move(found->second);
        routes_.erase(found);
    }
    end(activity, error);
}

}  // namespace corvessa
