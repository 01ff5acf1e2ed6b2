// A record page: one record by id, optionally with its object type.
//
// Its page reference has type "standard__recordPage" and the attributes "recordId" = `id`,
// "actionName" = "view" and, only when `type` is present, "objectApiName" = `type`; no state.
//
// Thread safety: an immutable value.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"
#include "Tessaline/PageReferenceRepresentable.h"

#include <optional>
#include <string>

namespace tessaline {

class TESSALINE_EXPORT Record : public Destination, public PageReferenceRepresentable {
public:
    Record(std::string id, std::optional<std::string> type, std::optional<Org> org, AnyDestination original);

    // The record id.
    const std::string& id() const { return id_; }
    // The object API name, when known.
    const std::optional<std::string>& type() const { return type_; }
    const std::optional<Org>& org() const override { return org_; }
    const AnyDestination& original() const override { return original_; }
    const PageReference& pageReference() const override { return pageReference_; }

    std::shared_ptr<const Destination> clone() const override;

private:
    friend class DestinationFactory;

    std::string id_;
    std::optional<std::string> type_;
    std::optional<Org> org_;
    AnyDestination original_;
    PageReference pageReference_;
};

}  // namespace tessaline
