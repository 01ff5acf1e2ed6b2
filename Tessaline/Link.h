// A web page by URL.
//
// Its page reference has type "standard__webPage" and the attribute "url" = the URL's absolute string;
// no state.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"
#include "Tessaline/PageReferenceRepresentable.h"

namespace tessaline {

class TESSALINE_EXPORT Link : public Destination, public PageReferenceRepresentable {
public:
    Link(platform::foundation::URL url, std::optional<Org> org, AnyDestination original);

    const platform::foundation::URL& url() const { return url_; }
    const std::optional<Org>& org() const override { return org_; }
    const AnyDestination& original() const override { return original_; }
    const PageReference& pageReference() const override { return pageReference_; }

    std::shared_ptr<const Destination> clone() const override;

private:
    friend class DestinationFactory;

    platform::foundation::URL url_;
    std::optional<Org> org_;
    AnyDestination original_;
    PageReference pageReference_;
};

}  // namespace tessaline
