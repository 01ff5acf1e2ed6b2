/*
 * Decodes a whole list response from the top down: the representation reads its info and records,
 * and these read the reference, the columns and the rows. Each level passes a longer coding path
 * to the next, so an error tells where in the response it arose. The first error leaves through
 * all levels, and no partly filled model is returned.
 */
#include "Ravensel/Providers/DataProvider/Models/ListRepresentation.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace ravensel {

namespace jr = kestrimo::jsonreading;
using kestrimo::CodingPath;
using platform::foundation::JSON;

namespace {

// The required list member `key`, each element read by `read`.
template <class Element, class Read>
std::vector<Element> requiredList(const JSON& object, const std::string& key, const CodingPath& path, Read read) {
    // Elements get this path plus their index, so a fault in the third display column is reported
    // below displayColumns, 2.
    const auto listPath = jr::appending(path, key);
    const auto& list = jr::expectArray(jr::requiredMember(object, key, path), listPath);
    std::vector<Element> elements;
    elements.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        elements.push_back(read(list[index], jr::appending(listPath, index)));
    }
    return elements;
}

}  // namespace

ListReference ListReference::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    // Read ahead of the return statement so that a bad id is reported before a bad objectApiName.
    auto id = jr::requiredString(object, "id", path);
    return ListReference(std::move(id), jr::requiredString(object, "objectApiName", path));
}

ListInfo ListInfo::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto label = jr::requiredString(object, "label", path);
    // A missing member is reported against the parent's path, while faults inside the reference
    // carry the longer one.
    auto reference = ListReference::fromJSON(jr::requiredMember(object, "listReference", path),
                                             jr::appending(path, "listReference"));
    auto columns = requiredList<ListDisplayColumns>(object, "displayColumns", path, &ListDisplayColumns::fromJSON);
    return ListInfo(std::move(label), std::move(reference), std::move(columns));
}

ListRecords ListRecords::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    // The response nests two members of the same name, so rows are reported below records,
    // records, index.
    return ListRecords(requiredList<ListRecord>(object, "records", path, &ListRecord::fromJSON));
}

ListRepresentation ListRepresentation::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto info = ListInfo::fromJSON(jr::requiredMember(object, "info", path), jr::appending(path, "info"));
    auto records = ListRecords::fromJSON(jr::requiredMember(object, "records", path), jr::appending(path, "records"));
    return ListRepresentation(std::move(info), std::move(records));
}

}  // namespace ravensel
