// The order in which the console's cache browsers list store keys: ascending by Unicode scalar values
// after canonical composition (NFC), so canonically equivalent spellings sort alike and upper-case ASCII
// letters come before lower-case ones. The sort is stable.
//
// Thread safety: any thread.
#pragma once

#include "Corvessa/Export.h"

#include <string>
#include <vector>

namespace corvessa {

CORVESSA_EXPORT void sortInCanonicalOrder(std::vector<std::string>& keys);

}  // namespace corvessa
