// Publishes a session's telemetry: each publish uploads, as one JSON batch through the provider's
// transport (ObservabilityUploader), the activities and events recorded since the last upload that
// succeeded, with the provider's application, device and connection answers read at that moment.
//
// Outcomes of publish, delivered exactly once on the transport's thread (or at once on the caller's):
// - success(true): a batch was uploaded and the server took it;
// - success(false): nothing was sent (uploads off, nothing new, or a publish already under way);
// - failure: the transport's error or the uploader's UploadError; the same records go into the next batch.
//
// Thread safety: any thread.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/InstrumentationProvider.h"
#include "Outside/Observability/ObservabilityUploader.h"
#include "Platform/Foundation/Result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT TelemetryPublisher : public std::enable_shared_from_this<TelemetryPublisher> {
public:
    using Completion = std::function<void(platform::foundation::Result<bool>)>;
    static constexpr const char* kContentType = "application/json";

    TelemetryPublisher(std::shared_ptr<InMemoryInstrumentedSession> recorder,
                       std::shared_ptr<InstrumentationProvider> provider, std::function<bool()> uploadsEnabled);
    TelemetryPublisher(const TelemetryPublisher&) = delete;
    TelemetryPublisher& operator=(const TelemetryPublisher&) = delete;

    void publish(Completion completion);

private:
    struct Watermark {
        std::size_t activities = 0;
        std::size_t events = 0;
    };

    void finish(const Watermark& sent, const platform::foundation::Result<void>& result, const Completion& completion);

    const std::shared_ptr<InMemoryInstrumentedSession> recorder_;
    const std::shared_ptr<InstrumentationProvider> provider_;
    const std::function<bool()> uploadsEnabled_;
    ObservabilityUploader uploader_;
    std::mutex mutex_;
    Watermark uploaded_;
    bool publishing_ = false;
};

}  // namespace outside::observability
