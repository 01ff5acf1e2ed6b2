/*
 * Ends a routing request with one info log line that describes the destination; nothing is shown,
 * and the caller gets no sign that the request went nowhere.
 */
#include "Tarvelle/Sources/WendrithAppLauncherManager.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/TypeName.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tessaline/Destination.h"
#include "Tessaline/PageReference.h"
#include "Tessaline/PageReferenceRepresentable.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tarvelle {

namespace {

// The destination's kind, with its page reference when it has one.
std::string describe(const tessaline::Destination& destination) {
    // Destination is polymorphic, so typeid on the reference names the concrete type, not the base
    // class.
    auto text = platform::foundation::typeName(typeid(destination));
    // A destination without a page reference fails this cast and is logged by type name alone.
    if (const auto* page = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination)) {
        const auto& reference = page->pageReference();
        platform::foundation::JSON json{{"type", reference.type()}, {"attributes", reference.attributes()}};
        // The "state" key is left out when the reference has none, so the log does not show an
        // invented empty state.
        if (reference.state()) json["state"] = *reference.state();
        text += "(" + json.dump() + ")";
    }
    return text;
}

}  // namespace

void WendrithAppLauncherManager::go(const tessaline::Destination& to) {
    AppLogger::log("App is being asked to route to " + describe(to) + " but this is not implemented.",
                   LogType::info, kLogType);
}

}  // namespace tarvelle
