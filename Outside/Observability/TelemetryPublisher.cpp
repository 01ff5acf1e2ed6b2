/*
 * Uploads a session's records in batches, using a pair of counts to remember how far the server
 * has accepted them. publish compares the recorder's lists with those counts, sends the tail
 * beyond them, and finish moves the counts forward once the upload succeeds. The mutex guards the
 * counts and the publishing flag, and is not held while a batch is built or sent.
 */
#include "Outside/Observability/TelemetryPublisher.h"

#include "Platform/Foundation/JSON.h"

#include <stdexcept>
#include <utility>

namespace outside::observability {

namespace {

using platform::foundation::JSON;
using platform::foundation::Result;

// An activity without a parent id is written with an empty activityId, so both keys are present in
// every context.
JSON contextJSON(const InstrumentationContext& context) {
    return JSON{{"traceId", context.traceId}, {"activityId", context.parentActivityId.value_or("")}};
}

JSON activityJSON(const InMemoryInstrumentedSession::ActivityRecord& record) {
    JSON steps = JSON::array();
    for (const auto& step : record.steps) steps.push_back(JSON{{"kind", step.kind}, {"detail", step.detail}});
    JSON activity{{"ownerType", record.ownerType},
                  {"name", record.name},
                  {"context", contextJSON(record.context)},
                  {"parent", record.parent ? contextJSON(*record.parent) : JSON(nullptr)},
                  {"steps", std::move(steps)},
                  {"stopped", record.stopped}};
    // The key is left out, not written as null, when no start time was set.
    if (record.startTime) activity["startTime"] = *record.startTime;
    return activity;
}

JSON appJSON(const InstrumentationProvider& provider) {
    return JSON{{"name", provider.appName()},
                {"version", provider.appVersion()},
                {"experience", provider.appExperience()},
                {"deviceModel", provider.deviceModel()},
                {"connectionType", static_cast<int>(provider.connectionType())}};
}

}  // namespace

// The provider is copied into provider_ and moved only into uploader_, which is declared later and
// so initialised later. A null provider is rejected by the uploader's constructor, before the
// check below runs.
TelemetryPublisher::TelemetryPublisher(std::shared_ptr<InMemoryInstrumentedSession> recorder,
                                       std::shared_ptr<InstrumentationProvider> provider,
                                       std::function<bool()> uploadsEnabled)
    : recorder_(std::move(recorder)),
      provider_(provider),
      uploadsEnabled_(std::move(uploadsEnabled)),
      uploader_(std::move(provider)) {
    if (!recorder_ || !uploadsEnabled_) throw std::invalid_argument("A publisher needs a recorder and a setting");
}

void TelemetryPublisher::publish(Completion completion) {
    const auto activities = recorder_->activities();
    const auto events = recorder_->events();
    Watermark from;
    {
        std::lock_guard lock(mutex_);
        const bool nothingNew = activities.size() == uploaded_.activities && events.size() == uploaded_.events;
        if (publishing_ || nothingNew || !uploadsEnabled_()) {
            completion(Result<bool>::success(false));
            return;
        }
        // Set under the same lock as the check above, so two callers cannot both start an upload.
        publishing_ = true;
        from = uploaded_;
    }
    JSON batch{{"app", appJSON(*provider_)}, {"activities", JSON::array()}, {"events", JSON::array()}};
    // With counts of 2 activities and 1 event already uploaded, and 5 and 1 now recorded, this
    // sends activities 2 to 4 and no events.
    for (auto index = from.activities; index < activities.size(); ++index) {
        batch["activities"].push_back(activityJSON(activities[index]));
    }
    for (auto index = from.events; index < events.size(); ++index) {
        batch["events"].push_back(
            JSON{{"ownerType", events[index].ownerType}, {"schemaData", events[index].schemaData}});
    }
    const auto text = batch.dump();
    // Taken from the copies that were sent, not from the recorder, so records added during the
    // upload stay beyond the mark and go into the next batch.
    const Watermark sent{activities.size(), events.size()};
    // Holding self keeps the publisher alive until the answer comes. shared_from_this needs the
    // publisher to be owned by a shared_ptr.
    uploader_.upload(platform::foundation::Data(text), kContentType, nullptr,
                     [self = shared_from_this(), sent, completion = std::move(completion)](Result<void> result) {
                         self->finish(sent, result, completion);
                     });
}

// The flag is cleared on either outcome so that a later publish can run, but the mark moves only
// on success; after a failure the same records are picked up again. The lock is released before
// the completion runs, so the completion may call publish itself.
void TelemetryPublisher::finish(const Watermark& sent, const Result<void>& result, const Completion& completion) {
    {
        std::lock_guard lock(mutex_);
        publishing_ = false;
        if (result.isSuccess()) uploaded_ = sent;
    }
    if (result.isSuccess()) {
        completion(Result<bool>::success(true));
    } else {
        completion(Result<bool>::failure(result.error()));
    }
}

}  // namespace outside::observability
