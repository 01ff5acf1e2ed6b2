// The offline screens' own layout documents and page references. Reads the three documents that ship in
// Quintarel's bundle ("offline_packlet.json", "packlet_records_list.json", "packlet_search.json") and
// decodes them, writing the screen's entity type into the object-home and search documents; builds the
// page references of the offline home, an object type's offline records and its offline search.
//
// Documents are read from disk on every call. A missing, unreadable or undecodable document yields
// nothing and logs one error line through the platform API's logger; building a page reference fails
// only as nothing, silently.
//
// Thread safety: holds only the platform API; callers make one per use, on any thread.
#pragma once

#include "Kestrimo/UVM/UVMRoot.h"
#include "Quintarel/Classes/Domain/Models/PackletPageRefTypes.h"
#include "Quintarel/Export.h"
#include "Tessaline/Destination.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace quintarel {

class QUINTAREL_EXPORT UEMPageReferenceUtils {
public:
    explicit UEMPageReferenceUtils(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    // The home document as decoded.
    std::optional<kestrimo::UVMRoot> getQuintarelUEM() const;
    // The object-home and search documents with `entityType` put in: the first component of the first
    // component of the root view gets the properties {"entityType": entityType} and nothing else. A
    // level without components leaves the document unchanged.
    std::optional<kestrimo::UVMRoot> getPackletObjectHomeUEM(const std::string& entityType) const;
    std::optional<kestrimo::UVMRoot> getPackletSearchUEM(const std::string& entityType) const;

    // {"type": "native__packletHome", "attributes": {}, "state": {}} as a destination, with no org and
    // no original.
    tessaline::AnyDestination quintarelPageReferenceDestination() const;
    // The object home of one object type, attributes "objectType" and "labelPlural", empty state.
    tessaline::AnyDestination packletObjectHomeDestination(const std::string& objectType,
                                                           const std::string& labelPlural) const;
    // The JSON text of the search page reference of one object type (attribute "objectType", empty
    // state): the "pageRef" of a search bar.
    std::optional<std::string> packletSearchPageReferenceString(const std::string& entityType) const;

private:
    std::optional<kestrimo::UVMRoot> readDocument(const std::string& fileName, const std::string& getter) const;
    void logError(const std::string& message) const;

    const std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
};

}  // namespace quintarel
