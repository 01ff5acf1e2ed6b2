// Where the customization framework finds the observability schema service.
//
// Thread safety: an immutable value; any thread.
#pragma once

#include "Ravensel/Export.h"
#include "Tessaline/ServiceIdentifier.h"

namespace ravensel {

struct RAVENSEL_EXPORT O11yUtilities {
    // ("O11yCustomSchemaService", 1), made once.
    static const tessaline::ServiceIdentifier& serviceIdentifier();
};

}  // namespace ravensel
