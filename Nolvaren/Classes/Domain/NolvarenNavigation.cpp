/*
 * Turns a quick-action page reference into a ready screen and remembers the pages it made. One
 * helper decides whether a destination qualifies, for both the yes-or-no query and the building of
 * the screen, so the two cannot disagree. Building reads the action name from the attributes and
 * the object type and record id from the state, configures a hybrid page, and nests it in a record
 * view inside a hosting controller. The collaborators are public fields that must be set before
 * the first screen is requested.
 */
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"

#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/NolvarenHostingViewController.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewControllerWrapper.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/NolvarenView.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/UI/Make.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Tessaline/DestinationController.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/ServiceProvider.h"

#include <algorithm>

namespace nolvaren {

namespace {

// Returns a borrowed pointer, null for a destination without a page reference or with one of
// another type. Use it only while the destination is alive.
const tessaline::PageReference* quickActionPageReference(const tessaline::Destination& destination) {
    const auto* representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
    if (!representable || representable->pageReference().type() != "standard__quickAction") return nullptr;
    return &representable->pageReference();
}

// The text under `key` in `object` (a JSON object or nothing); nothing when absent or not text.
std::optional<std::string> pageReferenceText(const std::optional<platform::foundation::JSON>& object, const std::string& key) {
    // A state that is an array or plain text counts as absent here, so callers need no shape check
    // of their own.
    if (!object || !object->is_object()) return std::nullopt;
    auto found = object->find(key);
    if (found == object->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Edit and create pages are presented modally, every other page pushed.
tessaline::DestinationController::Presentation presentationForAction(const std::optional<std::string>& actionName) {
    using Presentation = tessaline::DestinationController::Presentation;
    // The match is on the suffix with its dot and is case-sensitive: "Account.edit" is modal,
    // while "Account.view", a bare "edit" and a missing name are pushed.
    if (actionName && (actionName->ends_with(".edit") || actionName->ends_with(".create"))) return Presentation::modal;
    return Presentation::push;
}

}  // namespace

bool NolvarenNavigation::canHandle(const tessaline::Destination& destination) {
    return quickActionPageReference(destination) != nullptr;
}

std::optional<tessaline::DestinationController> NolvarenNavigation::destinationController(
    const tessaline::Destination& destination) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto* pageReference = quickActionPageReference(destination);
    if (!pageReference) return std::nullopt;
    // A missing object type becomes empty text, but a missing record id below stays absent,
    // because the hosting controller uses that absence to skip the name request.
    const auto objectType = pageReferenceText(pageReference->state(), "objectApiName").value_or("");
    const auto actionName = pageReferenceText(pageReference->attributes(), "actionName");
    const auto recordId = pageReferenceText(pageReference->state(), "recordId");

    auto page = platform::ui::make<NolvarenViewController>(*pageReference, instrumentation);
    page->setServiceProvider(serviceProvider);
    auto quickActions =
        serviceProvider ? serviceProvider->service<pellimore::QuickActionServicing>({"QuickActionService", 1}) : nullptr;
    // An absent action name, another suffix or a missing quick-action service leaves the page
    // without an action source; the page is still built.
    if (actionName && actionName->ends_with(".view") && quickActions)
        page->setActionsDataSource(std::make_shared<NolvarenActionBarDataSource>(quickActions, objectType));
    page->setHybridContainer(hybridContainer);
    page->setNavigation(navigation);
    page->setO11yChildContextProvider(o11yChildContextProvider);
    // The list holds the page weakly, so remembering it does not prolong its life. From here on
    // `present()` picks this page.
    addToViewControllerStack(page);

    auto viewModel = std::make_shared<NolvarenViewModel>(serviceProvider, *pageReference);
    auto rootView = platform::declarative::component<NolvarenView>(std::make_shared<NolvarenViewControllerWrapper>(page),
                                                                   viewModel);
    // The page's own navigation id is passed as the transaction of the name request, which ties
    // that request to this page.
    auto hosting =
        NolvarenHostingViewController::make(std::move(rootView), objectType, recordId, serviceProvider, page->navRootID());
    return tessaline::DestinationController(hosting, presentationForAction(actionName));
}

std::shared_ptr<NolvarenViewController> NolvarenNavigation::lastViewController() {
    // Pruning first means the last remaining entry is a live one, and the order of the others is
    // kept. With pages A, B and C made in turn and C already gone, B is returned.
    std::erase_if(viewControllers_, [](const auto& entry) { return entry.expired(); });
    return viewControllers_.empty() ? nullptr : viewControllers_.back().lock();
}

void NolvarenNavigation::present(std::shared_ptr<platform::ui::ViewController> viewController, bool animated) {
    if (auto last = lastViewController()) last->present(std::move(viewController), animated, nullptr);
}

// Appending is what makes a page the most recent one. Expired entries stay in the list until
// `lastViewController()` next runs.
void NolvarenNavigation::addToViewControllerStack(const std::shared_ptr<NolvarenViewController>& viewController) {
    viewControllers_.push_back(viewController);
}

}  // namespace nolvaren
