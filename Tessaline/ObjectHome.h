// The home page of an object type (its list view), e.g. the "Account" home.
//
// Its page reference has type "standard__objectPage" and the attributes "objectApiName" = `type` and
// "actionName" = "home", no state. `org` and `original` can be changed on a copy; the page reference stays.
//
// Thread safety: a value type.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"
#include "Tessaline/PageReferenceRepresentable.h"

#include <string>

namespace tessaline {

class TESSALINE_EXPORT ObjectHome : public Destination, public PageReferenceRepresentable {
public:
    ObjectHome(std::string type, std::optional<Org> org, AnyDestination original);

    // The object API name.
    const std::string& type() const { return type_; }
    const std::optional<Org>& org() const override { return org_; }
    void setOrg(std::optional<Org> org) { org_ = std::move(org); }
    const AnyDestination& original() const override { return original_; }
    void setOriginal(AnyDestination original) { original_ = std::move(original); }
    const PageReference& pageReference() const override { return pageReference_; }

    std::shared_ptr<const Destination> clone() const override;

private:
    friend class DestinationFactory;

    std::string type_;
    std::optional<Org> org_;
    AnyDestination original_;
    PageReference pageReference_;
};

}  // namespace tessaline
