// Turns a destination into the runtime's page reference, for the quick-action pages the runtime plugin
// opens and primes.
//
// Thread safety: a pure function; may be called from any thread.
#pragma once

#include "Corvessa/MHC/PageRef.h"
#include "Nolvaren/Export.h"

#include <optional>

namespace tessaline {
class Destination;
}

namespace nolvaren {

// The destination's "standard__quickAction" page reference as a runtime page reference: its type, its
// attributes and its state. Nothing when the destination carries no page reference, the page reference is
// of another type or one of its attributes is not text. A missing state, or one with a value that is not
// text, becomes an empty state.
NOLVAREN_EXPORT std::optional<corvessa::PageRef> convertToVSDKPageRef(const tessaline::Destination& destination);

}  // namespace nolvaren
