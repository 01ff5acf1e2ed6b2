// The transport through which an InstrumentationApp sends the observability framework's uploads
// (normally an O11yNetworkClient).
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/InstrumentationContext.h"
#include "Outside/Observability/InstrumentationProvider.h"
#include "Platform/Foundation/URLRequest.h"
#include "Skelmira/Export.h"

#include <memory>

namespace skelmira {

class SKELMIRA_EXPORT InstrumentationNetworkDelegate {
public:
    virtual ~InstrumentationNetworkDelegate() = default;

    // Sends `request`; `completion` is called exactly once with the body, the response and/or an error.
    virtual void sendRequest(const platform::foundation::URLRequest& request,
                             std::shared_ptr<const outside::observability::InstrumentationContext> context,
                             outside::observability::InstrumentationProvider::SendCompletion completion) = 0;
};

}  // namespace skelmira
