// Hears about the progress of a priming session: the ids primed, and the errors met.
//
// Thread safety: an implementation is called on one serial queue per session configuration, in the
// order in which the priming source reported the events, never two calls at once.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingError.h"

#include <string>
#include <vector>

namespace dastrel {

class DASTREL_EXPORT PrimingEventHandler {
public:
    virtual ~PrimingEventHandler() = default;

    // Records with these ids are now in the store.
    virtual void onPrimed(const std::vector<std::string>& ids) = 0;
    virtual void onError(const PrimingError& error) = 0;
};

}  // namespace dastrel
