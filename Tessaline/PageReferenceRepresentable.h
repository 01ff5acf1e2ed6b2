// A destination that corresponds to a platform page and can be turned back into its page reference.
//
// Thread safety: as the implementing value.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/PageReference.h"

namespace tessaline {

class TESSALINE_EXPORT PageReferenceRepresentable {
public:
    virtual ~PageReferenceRepresentable() = default;

    virtual const PageReference& pageReference() const = 0;
};

}  // namespace tessaline
