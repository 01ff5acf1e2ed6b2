// Hands out the observability context under which the work of a named child (a plugin or component) is
// recorded. The host implements it.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/InstrumentationContext.h"
#include "Skelmira/Export.h"

#include <memory>
#include <string>

namespace skelmira {

class SKELMIRA_EXPORT O11yChildContextProvider {
public:
    virtual ~O11yChildContextProvider() = default;

    // The context for the child called `name`; null when there is none.
    virtual std::shared_ptr<const outside::observability::InstrumentationContext> context(const std::string& name) = 0;
};

}  // namespace skelmira
