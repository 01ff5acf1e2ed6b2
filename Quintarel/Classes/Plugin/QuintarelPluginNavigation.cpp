/*
 * Turns a destination into a page in three steps: it extracts the page reference, picks a layout
 * document and title by the page type, and wraps the resulting view model in a hosting controller.
 * `canHandle` and `destinationController` share only the extraction step; the second does not call
 * the first, so the app shell should ask `canHandle` before it wants a page. The object keeps
 * nothing but the platform API, and each page gets its own view model.
 */
#include "Quintarel/Classes/Plugin/QuintarelPluginNavigation.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/UI/Make.h"
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Tessaline/PageReferenceDestination.h"

#include <nlohmann/json.hpp>

namespace quintarel {

namespace {

// The page reference of a page-reference destination; null for any other destination.
const tessaline::PageReference* pageReferenceOf(const tessaline::Destination& destination) {
    // The pointer form of dynamic_cast gives null for another kind of destination, where the
    // reference form would throw.
    const auto* page = dynamic_cast<const tessaline::PageReferenceDestination*>(&destination);
    return page ? &page->pageReference() : nullptr;
}

// The attribute `key` when it is a text.
std::optional<std::string> textAttribute(const tessaline::PageReference& pageReference, const char* key) {
    const auto& attributes = pageReference.attributes();
    // Attributes that are not a JSON object are treated as having no members.
    if (!attributes.is_object()) return std::nullopt;
    const auto member = attributes.find(key);
    // The type is tested before `get`, which throws on a mismatch: a "labelPlural" of 5 gives no
    // title, not an exception.
    if (member == attributes.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

}  // namespace

QuintarelPluginNavigation::QuintarelPluginNavigation(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : api_(std::move(platformAPI)) {}

bool QuintarelPluginNavigation::canHandle(const tessaline::Destination& destination) {
    const auto* pageReference = pageReferenceOf(destination);
    if (!pageReference) return false;
    const auto& type = pageReference->type();
    return type == PackletPageRefTypes::home || type == PackletPageRefTypes::objectHome ||
           type == PackletPageRefTypes::search;
}

std::optional<tessaline::DestinationController> QuintarelPluginNavigation::destinationController(
    const tessaline::Destination& destination) {
    const auto* pageReference = pageReferenceOf(destination);
    if (!pageReference) return std::nullopt;
    auto viewModel = std::make_shared<ravensel::RVLRootVM>();
    const UEMPageReferenceUtils documents(api_);
    std::optional<std::string> title;
    const auto& type = pageReference->type();
    // The chain has no final else: for another type the layout root and the title keep their
    // initial values.
    if (type == PackletPageRefTypes::home) {
        viewModel->uvmRoot = documents.getQuintarelUEM();
        title = localized("MY_OFFLINE_RECORDS_TITLE", "My Offline Records");
    } else if (type == PackletPageRefTypes::objectHome) {
        title = textAttribute(*pageReference, "labelPlural");
        // A missing or non-text "objectType" still asks for the document, with empty text as the
        // type.
        viewModel->uvmRoot =
            documents.getPackletObjectHomeUEM(textAttribute(*pageReference, "objectType").value_or(""));
    } else if (type == PackletPageRefTypes::search) {
        viewModel->uvmRoot = documents.getPackletSearchUEM(textAttribute(*pageReference, "objectType").value_or(""));
    }
    // The layout has been assigned by now, so no loading is left to wait for. This is set on every
    // path, also when no layout was found.
    viewModel->loadingState = ravensel::LoadingState::complete;
    auto controller = platform::ui::make<platform::declarative::HostingController>(
        platform::declarative::component<ravensel::RVLRootView>(viewModel, nullptr, api_, std::nullopt,
                                                                 std::function<void()>{}));
    controller->setTitle(title);
    return tessaline::DestinationController(controller, tessaline::DestinationController::Presentation::push);
}

}  // namespace quintarel
