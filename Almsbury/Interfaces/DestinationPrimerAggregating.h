// The registry face of a primer aggregator: where components add the primers that should take part in
// every priming request, and take them away again.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Almsbury/Export.h"
#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Tessaline/Service.h"

#include <memory>

namespace almsbury {

class ALMSBURY_EXPORT DestinationPrimerAggregating : public tessaline::Service {
public:
    // Appends `primer`; a primer added twice is asked twice per request.
    virtual void add(std::shared_ptr<DestinationPriming> primer) = 0;
    // Removes every entry that is the same object as `primer`; nothing happens when it is not registered.
    virtual void remove(const std::shared_ptr<DestinationPriming>& primer) = 0;
};

}  // namespace almsbury
