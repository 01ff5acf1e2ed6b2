/*
 * Builds a record destination together with its page reference, which is computed once at
 * construction from the id and type.
 */
#include "Tessaline/Record.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace tessaline {

using platform::foundation::JSON;

namespace {

JSON recordAttributes(const std::string& id, const std::optional<std::string>& type) {
    JSON attributes{{"recordId", id}, {"actionName", "view"}};
    // An unknown type leaves the key out altogether instead of storing a null.
    if (type) attributes["objectApiName"] = *type;
    return attributes;
}

}  // namespace

// Reads the members id_ and type_, not the moved-from parameters; this relies on pageReference_
// being declared after them.
Record::Record(std::string id, std::optional<std::string> type, std::optional<Org> org, AnyDestination original)
    : id_(std::move(id)),
      type_(std::move(type)),
      org_(std::move(org)),
      original_(std::move(original)),
      pageReference_("standard__recordPage", recordAttributes(id_, type_), std::nullopt) {}

std::shared_ptr<const Destination> Record::clone() const { return std::make_shared<const Record>(*this); }

}  // namespace tessaline
