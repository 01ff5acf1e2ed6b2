// A record-data NetworkAdapter that records each request as an "Http" activity under the request's own
// observability context (root id as trace, trace id as parent; none without a root id): the activity's
// tracing header fields replace request headers of the same name, and the activity stops with a
// Qv_Corvessa_Http message before the caller's callback runs. Tokens and cancellation pass through.
//
// Thread safety: as the target adapter; callbacks run on the thread the target adapter calls back on.
#pragma once

#include "Corvessa/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Outside/Observability/InstrumentedSession.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT InstrumentedNetworkAdapter : public dastrel::NetworkAdapter {
public:
    // REQUIRES: both non-null.
    InstrumentedNetworkAdapter(const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedBy,
                               std::shared_ptr<dastrel::NetworkAdapter> targetAdapter);
    InstrumentedNetworkAdapter(const InstrumentedNetworkAdapter&) = delete;
    InstrumentedNetworkAdapter& operator=(const InstrumentedNetworkAdapter&) = delete;

    // Returns the target adapter's token.
    std::string sendRequest(const dastrel::Request& request, ResponseHandler onResponse, ErrorHandler onError) override;
    void cancelRequest(const std::string& token) override;

private:
    const std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    const std::shared_ptr<dastrel::NetworkAdapter> targetAdapter_;
};

}  // namespace corvessa
