// The navigation each plugin and registry service finds in its platform API: it turns records with an
// object type and object homes into quick-action page references, tells the server that a record was
// viewed (a "FOR VIEW" query over the API's network), hands the request to the shell navigator and then
// logs a "Navigation Interaction" event through the API's instrumentation.
//
// The record-viewed query carries the record id inside a quoted literal (backslash and single quote
// escaped) and is sent only for object types that are plain API names (letters, digits, underscores).
// Its answer is ignored and navigation never waits for it. A destination the event builder does not
// know writes "XSDK NavigationAPI did not handle destination: " and its description to standard output.
//
// Thread safety: main thread (it calls the shell navigator on the caller's thread).
#pragma once

#include "Tessaline/Instrumentation.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/Network.h"
#include "Wendrith/Export.h"

#include <memory>
#include <optional>
#include <string_view>

namespace wendrith {

class WENDRITH_EXPORT NavigatorWrapper : public tessaline::Navigation {
public:
    static constexpr std::string_view API_VERSION = "v56.0";
    static constexpr std::string_view BASE_API = "/services/data/v56.0";
    static constexpr std::string_view QUERY_API = "/services/data/v56.0/query";

    explicit NavigatorWrapper(std::shared_ptr<tessaline::Navigation> navigator);
    NavigatorWrapper(const NavigatorWrapper&) = delete;
    NavigatorWrapper& operator=(const NavigatorWrapper&) = delete;

    const std::shared_ptr<tessaline::Navigation>& navigator() const { return navigator_; }
    // Where events are logged; none logs no event.
    std::shared_ptr<tessaline::Instrumentation> instrumentation;
    // Where the record-viewed query is sent; none sends nothing.
    std::shared_ptr<tessaline::Network> network;

    void go(const tessaline::Destination& to) override;
    // Translates, sends the record-viewed query for the destination as received, hands the translation
    // (else the destination) to the navigator, then logs the event of what the navigator got.
    void go(const tessaline::Destination& to, bool replace) override;
    // The wrapped navigator's answer.
    tessaline::App::OpenResult open(const tessaline::App& app) override;

    // Sends the record-viewed query for a record with a plain API name as its type; nothing otherwise.
    void updateMRUForViewAction(const tessaline::Destination& destination);

    // The record-viewed query for `destination`; none unless it is a record whose type is a plain API name.
    static std::optional<tessaline::NetRequest> createMRUUpdateRequest(const tessaline::Destination& destination);
    // The quick action a record with a type or an object home becomes; none for other destinations.
    static tessaline::AnyDestination translateDestination(const tessaline::Destination& destination);
    // The "Navigation Interaction" event of `dest`.
    static tessaline::InstrumentationEvent instrumentationEvent(const tessaline::Destination& dest);

private:
    const std::shared_ptr<tessaline::Navigation> navigator_;
};

}  // namespace wendrith
