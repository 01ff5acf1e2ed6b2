// The page controller's answers to its page: routing reports, navigation requests, toasts, the idle
// report, action-bar picks, and the end of the "Navigation" transaction.
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"

#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/NolvarenWebViewNavigationDelegate.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Outside/Observability/SchemaData.h"
#include "Pellimore/Services/QuickActionService/PageReferenceQuickAction.h"
#include "Pellimore/Services/QuickActionService/StandardQuickActionJSON.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/Link.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/ServiceProvider.h"

#include <google/protobuf/message.h>

namespace nolvaren {

using platform::foundation::JSON;

namespace {

// The destination as JSON for log lines: its page reference when it has one.
std::string describeDestination(const tessaline::Destination& destination) {
    // The cast gives null for a destination that carries no page reference, and then a fixed
    // phrase stands in for the JSON.
    auto representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
    if (!representable) return "a destination without page reference";
    const auto& reference = representable->pageReference();
    JSON json{{"type", reference.type()}, {"attributes", reference.attributes()}};
    // The "state" key is written only when the reference has a state, so a log line tells a
    // missing state from an empty one.
    if (reference.state()) json["state"] = *reference.state();
    return json.dump();
}

// `message` with each "{i}" replaced by the label of part i, and the first part's URL that there is.
std::pair<std::string, std::string> toastText(const corvessa::ToastModel& toast) {
    std::string text = toast.message;
    std::optional<std::string> url;
    // Without parts the message goes out as written, placeholders included, and the URL is empty.
    if (!toast.messageData) return {text, ""};
    for (std::size_t i = 0; i < toast.messageData->size(); ++i) {
        const auto& part = (*toast.messageData)[i];
        const auto placeholder = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted label, so a label that itself contains its own
        // placeholder is not expanded again and the loop ends. With the message "Saved {0}." and
        // the label "Case 7", the placeholder is found at 6, the text becomes "Saved Case 7." and
        // the search goes on at 12.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + part.label.size())) {
            text.replace(at, placeholder.size(), part.label);
        }
        // The first part with a URL wins, even when its placeholder does not occur in the message;
        // URLs of later parts are ignored.
        if (!url && part.url) url = part.url;
    }
    return {text, url.value_or("")};
}

// Wraps the schema data under the skelmira::QuillomarData key in a pageView event whose page is
// marked "native". The data is taken by value and moved in.
tessaline::InstrumentationEvent navigationEndEvent(JSON schemaData) {
    return tessaline::InstrumentationEvent(
        "Navigation", JSON{{skelmira::QuillomarData, std::move(schemaData)}},
        tessaline::InstrumentationEvent::SchemaType::pageView, std::nullopt, std::nullopt,
        tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt,
        std::nullopt);
}

}  // namespace

// Answers false for every route and leaves the completion uncalled.
bool NolvarenViewController::routeTo(const corvessa::PageReferenceRoute&, corvessa::HybridViewController&,
                                     RouteCompletion) {
    return false;
}

void NolvarenViewController::routeDidStart(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&) {
    NolvarenLogger::log("Route started", tessaline::LogLevel::info);
}

// Success only sets the flag. The transaction stays open until webviewOnIdle finds the flag set,
// so the measured time runs on until the page is idle.
void NolvarenViewController::routeDidSucceed(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&) {
    DISPATCH_ASSERT_MAIN_THREAD();
    NolvarenLogger::log("Route successfully navigated", tessaline::LogLevel::info);
    navigationIsSucess_ = true;
}

// A failed route ends the transaction at once instead of waiting for the idle report, then
// replaces the page with the "rvl/404" reference. With the flag cleared, an idle report that comes
// later cannot record the same navigation as a success.
void NolvarenViewController::routeDidFail(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&,
                                          platform::foundation::ErrorPtr) {
    DISPATCH_ASSERT_MAIN_THREAD();
    NolvarenLogger::log("Route failed to navigate!!", tessaline::LogLevel::info);
    navigationIsSucess_ = false;
    stopNavigationEvent(false);
    go(R"({"type":"rvl/404"})", true);
}

void NolvarenViewController::webviewOnIdle(double) {
    NolvarenLogger::log("webviewOnIdle finished!", tessaline::LogLevel::info);
    std::weak_ptr<NolvarenViewController> weak = weakSelf();
    // The flag and the transaction id are handled on the main queue, so the check is moved there.
    // The weak pointer keeps a queued block from prolonging the controller's life; if the
    // controller is gone, nothing happens.
    platform::dispatch::DispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        if (self && self->navigationIsSucess_ == true) self->stopNavigationEvent(true);
    });
}

// Ends the open transaction at most once: navRootID_ marks it as open and is cleared at the end,
// so repeated idle reports return early.
void NolvarenViewController::stopNavigationEvent(bool success) {
    auto schemas = serviceProvider_ ? serviceProvider_->service<skelmira::O11yCustomSchemaRequesting>(
                                          {"O11yCustomSchemaService", 1})
                                    : nullptr;
    // When the schema service is missing, navRootID_ stays set, and a later call can still end the
    // transaction.
    if (!schemas || !navRootID_) return;
    NolvarenLogger::log("skelmira ready!", tessaline::LogLevel::info);
    auto message = schemas->statusSchema(success, "", "", false, false);
    // A null status message still ends the transaction, with an empty object as its schema data.
    auto event = navigationEndEvent(message ? outside::observability::schemaDataJSON(*message) : JSON::object());
    if (instrumentation_) instrumentation_->stopTransaction(*navRootID_, event);
    navRootID_.reset();
}

// Turns the page's reference into a destination and either replaces this page or navigates on. A
// reference that gives no destination is dropped without a log line.
void NolvarenViewController::navigate(corvessa::HybridViewController&, const std::string& pageReference, bool replace) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto destination = tessaline::DestinationFactory::create(pageReference, std::nullopt, std::nullopt);
    if (!destination) return;
    // This check stands before the replace branch, so a link whose URL isWebURL rejects reaches
    // neither path. Destinations that are not links skip it.
    if (auto link = destination.as<tessaline::Link>(); link && !isWebURL(link->url())) {
        NolvarenLogger::log("Dropped a web page the page asked for that native navigation cannot open: " +
                                describeDestination(*destination),
                            tessaline::LogLevel::warning);
        return;
    }
    // A missing navigation_ is only logged here. The method goes on because replacePage works on
    // the navigation controller's stack and can succeed without it; the other paths test
    // navigation_ again.
    if (!navigation_) {
        NolvarenLogger::log("Received a navigation to " + describeDestination(*destination) +
                                " however the NavigationAPI is not set.",
                            tessaline::LogLevel::warning);
    }
    if (replace) {
        if (auto page = destination.as<tessaline::PageReferenceDestination>()) {
            replacePage(*page);
        } else {
            replacementFallback(*destination);
        }
        return;
    }
    if (navigation_) navigation_->go(*destination);
}

// Swaps this page for a new controller on the same stack. Without a navigation controller there is
// no stack to change, so the destination goes to the fallback.
void NolvarenViewController::replacePage(const tessaline::PageReferenceDestination& destination) {
    auto navigationController = this->navigationController();
    if (!navigationController) {
        replacementFallback(destination);
        return;
    }
    auto replacement = platform::ui::make<NolvarenViewController>(destination.pageReference(), instrumentation_);
    // The replacement shares this controller's container, navigation and instrumentation, and is
    // given them before the push so that they are in place when it is shown.
    replacement->setHybridContainer(hybridContainer_);
    replacement->setNavigation(navigation_);
    // The pop must come first; after a push it would take the replacement off again.
    navigationController->pop(false);
    navigationController->push(replacement, false);
}

// Opens the destination as an ordinary navigation, without the replace argument. If navigation_ is
// missing too, the warning is all that happens.
void NolvarenViewController::replacementFallback(const tessaline::Destination& destination) {
    NolvarenLogger::log(
        "Replacing only supported for PageReferences under navController stack. Attempting navigation for Destination: " +
            describeDestination(destination),
        tessaline::LogLevel::warning);
    if (navigation_) navigation_->go(destination);
}

// Prefers popping the stack this controller is in. Outside a stack it sends a "back" page
// reference through go(), which drops it when navigation_ is not set.
void NolvarenViewController::back(corvessa::HybridViewController&) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (auto navigationController = this->navigationController()) {
        navigationController->pop(true);
        return;
    }
    go(JSON{{"type", "back"}, {"attributes", JSON::object()}, {"state", JSON::object()}}.dump(), false);
}

void NolvarenViewController::showToast(const corvessa::ToastModel& toast) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto [title, url] = toastText(toast);
    // A toast is shown by navigating to a page reference. "toastURL" is always written and is the
    // empty string when no part has a URL.
    const auto pageReference = JSON{{"type", "native__displayToast"},
                                    {"attributes", {{"title", title}, {"toastURL", url}, {"variant", rawValue(toast.variant)}}}}
                                   .dump();
    NolvarenLogger::log("Toast from the page: " + pageReference, tessaline::LogLevel::info);
    go(pageReference, false);
}

// Translates the picked position into an action and navigates to it. Without a data source, or
// when the index has no model, the pick is ignored.
void NolvarenViewController::didSelectAction(int index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!actionsDataSource_) return;
    auto model = actionsDataSource_->modelForIndex(index);
    if (!model) return;
    // A page without an object name or record id passes empty strings, and navigation follows only
    // if a reference comes back.
    auto pageReference = pellimore::createdStandardQuickActionJSON(
        model->devNameOrId(), pellimore::objectApiName(destinationPageRef_).value_or(""),
        pellimore::recordId(destinationPageRef_).value_or(""));
    if (pageReference) go(*pageReference, false);
}

// Navigates to a reference given as JSON text. It returns silently when no destination can be made
// or navigation_ is not set, and unlike navigate() it neither checks links nor touches the
// controller stack itself.
void NolvarenViewController::go(std::string_view pageReferenceJSON, bool replace) {
    auto destination = tessaline::DestinationFactory::create(pageReferenceJSON, std::nullopt, std::nullopt);
    if (!destination || !navigation_) return;
    if (replace) {
        navigation_->go(*destination, true);
    } else {
        navigation_->go(*destination);
    }
}

}  // namespace nolvaren
