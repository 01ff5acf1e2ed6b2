// Any platform page that has no dedicated destination kind, carried by its page reference exactly as
// the destination factory read it. Only the factory makes one. `org` and `original` can be changed on a
// copy.
//
// Thread safety: a value type.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"
#include "Tessaline/PageReferenceRepresentable.h"

namespace tessaline {

class TESSALINE_EXPORT PageReferenceDestination : public Destination, public PageReferenceRepresentable {
public:
    const std::optional<Org>& org() const override { return org_; }
    void setOrg(std::optional<Org> org) { org_ = std::move(org); }
    const AnyDestination& original() const override { return original_; }
    void setOriginal(AnyDestination original) { original_ = std::move(original); }
    const PageReference& pageReference() const override { return pageReference_; }

    std::shared_ptr<const Destination> clone() const override;

private:
    friend class DestinationFactory;

    PageReferenceDestination(std::optional<Org> org, AnyDestination original, PageReference pageReference)
        : org_(std::move(org)), original_(std::move(original)), pageReference_(std::move(pageReference)) {}

    std::optional<Org> org_;
    AnyDestination original_;
    PageReference pageReference_;
};

}  // namespace tessaline
