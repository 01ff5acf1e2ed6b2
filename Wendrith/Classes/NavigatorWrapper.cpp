/*
 * Stands between a plugin and the shell navigator: `go` translates a destination, reports a record
 * view to the server, passes the request on and logs it, in that order. The file-local helpers
 * check and escape the text that enters the query, build quick actions and turn a destination into
 * event attributes. Instrumentation and network are set from outside and may be missing; the step
 * that needs them is then skipped and navigation goes ahead.
 */
#include "Wendrith/Classes/NavigatorWrapper.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/TypeName.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Link.h"
#include "Tessaline/ObjectHome.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/QuickAction.h"
#include "Tessaline/Record.h"
#include "Tessaline/Velmora.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>
#include <typeinfo>
#include <utility>

namespace wendrith {

namespace {

using platform::foundation::JSON;

// The object type enters the query outside quotes, where escaping cannot help, so the name itself
// is restricted: "My_Type" passes, "My Type" and the empty name do not. The `unsigned char`
// parameter matters because `std::isalnum` is undefined for negative values other than EOF.
bool isPlainAPIName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

// The text of a quoted query literal: every backslash and single quote escaped by a backslash.
std::string escapedLiteral(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // The backslash is escaped as well as the quote, or an id ending in one would swallow the
        // closing quote of the literal. The text a'b becomes a\'b.
        if (c == '\\' || c == '\'') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The page reference reaches the factory as JSON text; the ordered JSON type keeps the members as
// written: type, attributes, state.
tessaline::AnyDestination quickAction(const std::string& actionName, nlohmann::ordered_json state) {
    const nlohmann::ordered_json pageReference{{"type", "standard__quickAction"},
                                               {"attributes", {{"actionName", actionName}}},
                                               {"state", std::move(state)}};
    return tessaline::DestinationFactory::create(pageReference.dump(), std::nullopt, {});
}

// The member `key` unchanged; the empty text when it is missing.
JSON memberValueOr(const JSON& object, const char* key) {
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    return found == object.end() ? JSON("") : *found;
}

// The class name and, when there is one, the page reference: what the "did not handle" line shows.
std::string describe(const tessaline::Destination& destination) {
    std::string text = platform::foundation::typeName(typeid(destination));
    if (const auto* page = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination)) {
        JSON reference{{"type", page->pageReference().type()}, {"attributes", page->pageReference().attributes()}};
        // State is optional in a page reference and is left out of the text when absent.
        if (page->pageReference().state()) reference["state"] = *page->pageReference().state();
        text += "(" + reference.dump() + ")";
    }
    return text;
}

// The attributes of the first kind `dest` is; none when it is of no known kind.
std::optional<JSON> attributesOf(const tessaline::Destination& dest) {
    if (const auto* record = dynamic_cast<const tessaline::Record*>(&dest)) {
        return JSON{{"type", record->type().value_or("")}, {"recordId", record->id()}};
    }
    if (const auto* link = dynamic_cast<const tessaline::Link*>(&dest)) {
        return JSON{{"url", link->url().absoluteString()}, {"type", link->pageReference().type()}};
    }
    if (const auto* velmora = dynamic_cast<const tessaline::Velmora*>(&dest)) return JSON{{"type", velmora->name()}};
    if (const auto* action = dynamic_cast<const tessaline::QuickAction*>(&dest)) {
        return JSON{{"type", action->actionName()},
                    {"attributes", action->attributes()},
                    {"qaRecord", action->target() ? action->target()->id() : ""}};
    }
    if (const auto* home = dynamic_cast<const tessaline::ObjectHome*>(&dest)) {
        const auto& page = home->pageReference();
        return JSON{{"objectApiName", home->type()},
                    {"type", page.type()},
                    {"pageRefAttributes", page.attributes()},
                    {"pageRefState", page.state().value_or(JSON(""))}};
    }
    if (const auto* other = dynamic_cast<const tessaline::PageReferenceDestination*>(&dest)) {
        const auto& page = other->pageReference();
        // A page reference without state counts as unknown, so the caller prints its description
        // and logs empty attributes.
        if (!page.state()) return std::nullopt;
        return JSON{{"type", page.type()},
                    {"actionName", memberValueOr(page.attributes(), "actionName")},
                    {"objectApiName", memberValueOr(*page.state(), "objectApiName")},
                    {"recordId", memberValueOr(*page.state(), "recordId")}};
    }
    return std::nullopt;
}

}  // namespace

NavigatorWrapper::NavigatorWrapper(std::shared_ptr<tessaline::Navigation> navigator) : navigator_(std::move(navigator)) {}

void NavigatorWrapper::go(const tessaline::Destination& to) { go(to, false); }

void NavigatorWrapper::go(const tessaline::Destination& to, bool replace) {
    const auto translated = translateDestination(to);
    // `target` may refer into `translated`, which must therefore stay in scope until the event is
    // logged. Without a translation the destination passes through as it came.
    const tessaline::Destination& target = translated ? *translated : to;
    // Takes `to`, not `target`: the query is made only for a `Record`, and a typed record has by
    // now been turned into a quick action.
    updateMRUForViewAction(to);
    navigator_->go(target, replace);
    if (instrumentation) instrumentation->logEvent(instrumentationEvent(target));
}

tessaline::App::OpenResult NavigatorWrapper::open(const tessaline::App& app) { return navigator_->open(app); }

void NavigatorWrapper::updateMRUForViewAction(const tessaline::Destination& destination) {
    if (!network) return;
    auto request = createMRUUpdateRequest(destination);
    if (!request) return;
    network->sendRequest(*request, [](auto, auto, auto) {});
}

std::optional<tessaline::NetRequest> NavigatorWrapper::createMRUUpdateRequest(const tessaline::Destination& destination) {
    const auto* record = dynamic_cast<const tessaline::Record*>(&destination);
    if (!record || !record->type() || !isPlainAPIName(*record->type())) return std::nullopt;
    platform::foundation::URLComponents components;
    components.path = std::string(QUERY_API);
    // A record of type "Account" with id "42" gives: SELECT id FROM Account WHERE Id = '42' FOR
    // VIEW.
    components.setQueryItems({{"q", "SELECT id FROM " + *record->type() + " WHERE Id = '" +
                                        escapedLiteral(record->id()) + "' FOR VIEW"}});
    auto url = components.url();
    // Components that form no URL mean no query; `updateMRUForViewAction` then returns and
    // navigation goes on.
    if (!url) return std::nullopt;
    return tessaline::NetRequest(platform::foundation::URLRequest(
        std::move(*url), platform::foundation::URLRequest::CachePolicy::useProtocolCachePolicy, 60.0));
}

tessaline::AnyDestination NavigatorWrapper::translateDestination(const tessaline::Destination& destination) {
    if (const auto* record = dynamic_cast<const tessaline::Record*>(&destination)) {
        // The action name is built from the object type, so a record without one cannot be
        // translated and reaches the navigator as a record.
        if (!record->type()) return {};
        // Type "Account" and id "42" become the action "Account.view" with both values in the
        // state; an object home of type "Account" becomes "Account.create" with the type alone.
        return quickAction(*record->type() + ".view",
                           {{"recordId", record->id()}, {"objectApiName", *record->type()}});
    }
    if (const auto* home = dynamic_cast<const tessaline::ObjectHome*>(&destination)) {
        return quickAction(home->type() + ".create", {{"objectApiName", home->type()}});
    }
    return {};
}

tessaline::InstrumentationEvent NavigatorWrapper::instrumentationEvent(const tessaline::Destination& dest) {
    auto attributes = attributesOf(dest);
    if (!attributes) {
        std::cout << "XSDK NavigationAPI did not handle destination: " << describe(dest) << std::endl;
        // The event is built for an unknown destination too, with an empty object in place of its
        // attributes.
        attributes = JSON::object();
    }
    return tessaline::InstrumentationEvent(
        "Navigation Interaction", std::move(attributes), tessaline::InstrumentationEvent::SchemaType::interaction,
        std::nullopt, std::nullopt, tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt),
        std::nullopt, std::nullopt);
}

}  // namespace wendrith
