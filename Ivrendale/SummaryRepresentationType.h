// Requests a summary view controller of a given size.
//
// Thread safety: immutable.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/ViewControllerRepresentationType.h"

namespace ivrendale {

class IVRENDALE_EXPORT SummaryRepresentationType : public ViewControllerRepresentationType {
public:
    enum class SummarySize { small, medium, large };

    explicit SummaryRepresentationType(SummarySize size) : size_(size) {}

    SummarySize size() const { return size_; }

private:
    SummarySize size_;
};

}  // namespace ivrendale
