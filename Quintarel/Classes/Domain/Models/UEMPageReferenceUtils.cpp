/*
 * Loads the offline screens' layout documents and builds the references that open those screens.
 * Each document getter goes through readDocument(), which turns a failure into a logged line and
 * an empty result; the object-home and search getters then patch the entity type into the decoded
 * tree. The reference builders share pageReferenceText(), and two of them pass its text on to
 * destination(). The only state is the platform API, used for logging.
 */
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"

#include "Platform/Foundation/Bundle.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace quintarel {

namespace {

using platform::foundation::JSON;

// {"type": type, "attributes": attributes, "state": {}} as JSON text; nothing when a text is not UTF-8,
// which JSON text cannot hold.
std::optional<std::string> pageReferenceText(const std::string& type, JSON attributes) {
    try {
        // It is dump() that rejects text that is not UTF-8, by throwing, so the serialising has to
        // stay inside the try.
        return JSON{{"type", type}, {"attributes", std::move(attributes)}, {"state", JSON::object()}}.dump();
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

tessaline::AnyDestination destination(const std::optional<std::string>& pageReference) {
    // A reference that could not be written becomes a default-constructed destination, so callers
    // of the destination builders get no separate error.
    if (!pageReference) return {};
    return tessaline::DestinationFactory::create(*pageReference, std::nullopt, {});
}

// Replaces the properties of the first component of the first component of `root`'s view by
// {"entityType": entityType}. A level without components (absent or empty) leaves the document as it is.
void putEntityType(kestrimo::UVMRoot& root, const std::string& entityType) {
    // `outer` and `inner` must be references: the assignment below has to reach the caller's
    // document, not a copy of it.
    auto& outer = root.view.regions.components;
    if (!outer || outer->components.empty()) return;
    auto& inner = outer->components.front().regions.components;
    if (!inner || inner->components.empty()) return;
    // This is a replacement, not a merge: properties of {"title": "x"} in the document would end
    // as {"entityType": "Account"} alone.
    inner->components.front().properties = kestrimo::FreeJSONObject{{"entityType", entityType}};
}

}  // namespace

UEMPageReferenceUtils::UEMPageReferenceUtils(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : platformAPI_(std::move(platformAPI)) {}

std::optional<kestrimo::UVMRoot> UEMPageReferenceUtils::getQuintarelUEM() const {
    return readDocument("offline_packlet.json", "getQuintarelUEM()");
}

std::optional<kestrimo::UVMRoot> UEMPageReferenceUtils::getPackletObjectHomeUEM(const std::string& entityType) const {
    auto root = readDocument("packlet_records_list.json", "getPackletObjectHomeUEM(entityType:)");
    if (root) putEntityType(*root, entityType);
    return root;
}

std::optional<kestrimo::UVMRoot> UEMPageReferenceUtils::getPackletSearchUEM(const std::string& entityType) const {
    auto root = readDocument("packlet_search.json", "getPackletSearchUEM(entityType:)");
    if (root) putEntityType(*root, entityType);
    return root;
}

tessaline::AnyDestination UEMPageReferenceUtils::quintarelPageReferenceDestination() const {
    return destination(pageReferenceText(PackletPageRefTypes::home, JSON::object()));
}

tessaline::AnyDestination UEMPageReferenceUtils::packletObjectHomeDestination(const std::string& objectType,
                                                                              const std::string& labelPlural) const {
    return destination(
        pageReferenceText(PackletPageRefTypes::objectHome, JSON{{"objectType", objectType}, {"labelPlural", labelPlural}}));
}

std::optional<std::string> UEMPageReferenceUtils::packletSearchPageReferenceString(const std::string& entityType) const {
    // The same value goes under "objectType" here but under "entityType" in the layout document's
    // properties; the two keys are not interchangeable.
    return pageReferenceText(PackletPageRefTypes::search, JSON{{"objectType", entityType}});
}

std::optional<kestrimo::UVMRoot> UEMPageReferenceUtils::readDocument(const std::string& fileName,
                                                                     const std::string& getter) const {
    const auto path = platform::foundation::Bundle::named("Quintarel")->pathForResource(fileName, "");
    std::ifstream file;
    // Binary mode keeps the bytes as stored, without newline translation.
    if (path) file.open(*path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    // The path needs its own test, because a stream that was never opened still counts as good. An
    // empty file passes: only `text` gets the fail bit then, and decoding is tried on "".
    if (!path || !file || file.bad()) {
        logError(getter + ", Error requesting UEM data for " + fileName);
        return std::nullopt;
    }
    try {
        return kestrimo::UVMRoot::decode(text.str());
    } catch (const std::exception&) {
        logError(getter + ", Error decoding UEM data");
        return std::nullopt;
    }
}

void UEMPageReferenceUtils::logError(const std::string& message) const {
    // Without a platform API or logger the message is dropped, and the caller still gets its empty
    // result.
    if (platformAPI_ && platformAPI_->logger()) platformAPI_->logger()->log(message, tessaline::LogLevel::error);
}

}  // namespace quintarel
