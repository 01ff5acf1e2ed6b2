// What a home card reports to the instrumentation service: one "click" interaction event per user action,
// and two timed page-view markers (loading and interaction), each started, later ended and sent.
//
// A card adopts the interface by supplying the five requirements (its instrumentation, card type, list of
// performed actions and the two pending markers); the operations are written once against them. Every
// event starts from the base attributes {"isExperimental": "Yes", "experimentVersion": "0.1"}; extra
// attributes add keys but never change those two. Times are unixTimeStampInMillisecondsAsInt().
//
// A marker stays stored after it is sent: ending again stamps a new end time and sends it again; a new
// start replaces it unsent. Nothing here clears a marker or the action list.
//
// Thread safety: the operations take no lock and switch no thread; an adopter used from several threads
// serialises the calls itself.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/InstrumentationEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jorvale {

class JORVALE_EXPORT CardInstrumentation {
public:
    using Event = tessaline::InstrumentationEvent;

    virtual ~CardInstrumentation() = default;

    // Where every event of the card is sent.
    virtual tessaline::Instrumentation& instrumentation() const = 0;
    // Sent as the page entity type and the "cardType" attribute of the markers.
    virtual std::string cardType() const = 0;
    // The actions performed on the card, oldest first.
    virtual std::vector<std::string>& actionPerformedList() = 0;
    virtual std::optional<Event>& pageViewLoadingMarker() = 0;
    virtual std::optional<Event>& pageViewInteractionMarker() = 0;

    // Sends a "click" interaction event by the user at once: page (entity, entityType,
    // "native:mobilehome"), locator (target, scope, {"devNameOrId": devNameOrId}). Touches no marker.
    void logInteractionEvent(const std::optional<std::string>& entity, const std::optional<std::string>& entityType,
                             const std::string& devNameOrId, const std::string& locatorTarget,
                             const std::string& locatorScope,
                             const std::optional<platform::foundation::JSON>& extraAttributes);
    // Replaces the interaction marker with a new one started now. Sends nothing.
    void startPageViewInteractionMarker(int64_t hashValue, const std::string& locatorTarget,
                                        const std::string& locatorScope, const std::string& devNameOrId);
    // Stamps the interaction marker's end and sends a copy of it carrying "actionsPerformed" (the action
    // list). Without a marker: nothing.
    void endAndLogPageViewInteractionMarker();
    // Replaces the loading marker with a new one started now (locator "mobilehome-action", "mobilehome",
    // {"devNameOrId": "MobileHomeCardLoad"}). Sends nothing.
    void startPageViewLoadingMarker(int64_t hashValue);
    // Stamps the loading marker's end and sends it. Without a marker: nothing.
    void endAndLogPageViewLoadingMarker();
    void appendAction(const std::string& action);

private:
    Event makeMarker(const std::string& devNameOrId, const std::string& locatorTarget,
                     const std::string& locatorScope, int64_t hashValue) const;
};

// What a card does when it becomes visible and when it stops being visible; the adopter's own behaviour.
class JORVALE_EXPORT CardInstrumenting {
public:
    virtual ~CardInstrumenting() = default;
    virtual void startPageViewCardVisibleMarker() = 0;
    virtual void endPageViewCardVisibleMarker() = 0;
};

}  // namespace jorvale
