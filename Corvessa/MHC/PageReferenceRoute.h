// The route of a hybrid view controller: the page reference the container's page is routed to.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/MHC/PageRef.h"

namespace corvessa {

struct PageReferenceRoute {
    PageRef pageReference;

    bool operator==(const PageReferenceRoute&) const = default;
};

}  // namespace corvessa
