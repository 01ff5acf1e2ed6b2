// What the observability framework asks of its host: which application, version, device and connection
// it reports for, where its state is kept, and how its uploads are sent.
//
// Thread safety: implementations accept calls from any thread; the framework may upload from several
// threads at once.
#pragma once

#include "Outside/Observability/AppPayload.h"
#include "Outside/Observability/ConnectionType.h"
#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Outside/Observability/ObservabilityStore.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT InstrumentationProvider {
public:
    // The answer's body, the HTTP response and the error, each when there is one.
    using SendCompletion =
        std::function<void(std::optional<platform::foundation::Data>,
                           std::optional<platform::foundation::HTTPURLResponse>, platform::foundation::ErrorPtr)>;

    virtual ~InstrumentationProvider() = default;

    // Where the framework sends its uploads.
    virtual platform::foundation::URL baseURL() const = 0;
    virtual std::string appName() const = 0;
    virtual std::string appVersion() const = 0;
    virtual std::optional<AppPayload> appPayload() const = 0;
    virtual std::string deviceModel() const = 0;
    virtual std::string appExperience() const = 0;
    // The store for `id`. Throws platform::foundation::Error when there is none.
    virtual std::shared_ptr<ObservabilityStore> store(const std::string& id) = 0;
    // Sends one upload request; `completion` is called exactly once.
    virtual void sendRequest(const platform::foundation::URLRequest& request,
                             std::shared_ptr<const InstrumentationContext> context, SendCompletion completion) = 0;
    virtual ConnectionType connectionType() const = 0;
};

}  // namespace outside::observability
