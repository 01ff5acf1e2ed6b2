/*
 * Builds the identifier on the first call; callers share a reference to that object.
 */
#include "Ravensel/Utilities/O11yUtilities.h"

namespace ravensel {

const tessaline::ServiceIdentifier& O11yUtilities::serviceIdentifier() {
    static const tessaline::ServiceIdentifier identifier("O11yCustomSchemaService", 1);
    return identifier;
}

}  // namespace ravensel
