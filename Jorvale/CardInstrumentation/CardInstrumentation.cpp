/*
 * Builds, times and sends a home card's events using storage that the adopter supplies. Clicks go
 * out at once, while a page-view marker is built and stamped by its start call, then waits in the
 * adopter's optional until the matching end call stamps and sends it. The marker and list
 * accessors return references, so writes made here land directly in the adopter's state. An end
 * call with no earlier start sends nothing.
 */
#include "Jorvale/CardInstrumentation/CardInstrumentation.h"

#include "Jorvale/CardInstrumentation/CardInstrumentationConstants.h"
#include "Jorvale/Extensions/TimeStamp.h"
#include "Platform/Foundation/JSON.h"

namespace jorvale {

using platform::foundation::JSON;
using Constants = CardInstrumentationConstants;

namespace {

// The base attributes with the keys of `extra` that they do not have yet.
JSON cardAttributes(const std::optional<JSON>& extra) {
    JSON attributes = {{std::string(Constants::isExperimental), "Yes"},
                       {std::string(Constants::experimentVersion), "0.1"}};
    // Only a JSON object has keys to merge, so an array or plain value is ignored like an absent
    // one.
    if (!extra || !extra->is_object()) return attributes;
    for (const auto& [key, value] : extra->items()) {
        // Existing keys win: extras {"isExperimental": "No", "x": 1} add x but leave
        // isExperimental at "Yes".
        if (!attributes.contains(key)) attributes[key] = value;
    }
    return attributes;
}

JSON locatorContext(const std::string& devNameOrId) { return {{std::string(Constants::devNameOrId), devNameOrId}}; }

// Overwrites any earlier end time; an absent marker, or one without a PerfTime, is left alone.
void stampEnd(std::optional<CardInstrumentation::Event>& marker) {
    if (marker && marker->perfTime) marker->perfTime->endTime = unixTimeStampInMillisecondsAsInt();
}

void stampStart(std::optional<CardInstrumentation::Event>& marker) {
    if (marker && marker->perfTime) marker->perfTime->startTime = unixTimeStampInMillisecondsAsInt();
}

}  // namespace

CardInstrumentation::Event CardInstrumentation::makeMarker(const std::string& devNameOrId,
                                                          const std::string& locatorTarget,
                                                          const std::string& locatorScope, int64_t hashValue) const {
    const JSON extra = {{std::string(Constants::cardType), cardType()}, {std::string(Constants::hashValue), hashValue}};
    // The PerfTime is present although both its times are empty, because the stamp functions write
    // only into an existing one. Passing nullopt here would leave the marker untimed.
    return Event("", cardAttributes(extra), Event::SchemaType::pageView, std::nullopt,
                 Event::PerfTime(std::nullopt, std::nullopt),
                 Event::Page(std::nullopt, cardType(), std::string(Constants::nativeMobileHome), std::nullopt),
                 Event::Locator(locatorTarget, locatorScope, locatorContext(devNameOrId)), std::nullopt);
}

void CardInstrumentation::logInteractionEvent(const std::optional<std::string>& entity,
                                              const std::optional<std::string>& entityType,
                                              const std::string& devNameOrId, const std::string& locatorTarget,
                                              const std::string& locatorScope,
                                              const std::optional<JSON>& extraAttributes) {
    instrumentation().logEvent(Event(std::string(Constants::click), cardAttributes(extraAttributes),
                                     Event::SchemaType::interaction, Event::EventType::user, std::nullopt,
                                     Event::Page(entity, entityType, std::string(Constants::nativeMobileHome),
                                                 std::nullopt),
                                     Event::Locator(locatorTarget, locatorScope, locatorContext(devNameOrId)),
                                     std::nullopt));
}

void CardInstrumentation::startPageViewInteractionMarker(int64_t hashValue, const std::string& locatorTarget,
                                                         const std::string& locatorScope,
                                                         const std::string& devNameOrId) {
    // Must be a reference: assigning to a copy would leave the adopter's marker unchanged.
    auto& marker = pageViewInteractionMarker();
    // Replacing the whole marker first also discards the previous end time, and gives stampStart a
    // PerfTime to fill.
    marker = makeMarker(devNameOrId, locatorTarget, locatorScope, hashValue);
    stampStart(marker);
}

void CardInstrumentation::endAndLogPageViewInteractionMarker() {
    auto& marker = pageViewInteractionMarker();
    stampEnd(marker);
    if (!marker) return;
    // The action list goes into a copy, so the stored marker never carries it and a second end
    // call sends the list as it stands then.
    Event sent = *marker;
    if (sent.attributes) (*sent.attributes)[std::string(Constants::actionsPerformed)] = actionPerformedList();
    instrumentation().logEvent(sent);
}

void CardInstrumentation::startPageViewLoadingMarker(int64_t hashValue) {
    auto& marker = pageViewLoadingMarker();
    // The arguments are devNameOrId, locator target and locator scope, in that order; all three
    // are strings, so swapping them would still compile.
    marker = makeMarker(std::string(Constants::mobileHomeCardLoad), std::string(Constants::mobileHomeAction),
                        std::string(Constants::mobileHome), hashValue);
    stampStart(marker);
}

void CardInstrumentation::endAndLogPageViewLoadingMarker() {
    auto& marker = pageViewLoadingMarker();
    stampEnd(marker);
    // Sent as stored, without the action list that the interaction marker carries.
    if (marker) instrumentation().logEvent(*marker);
}

// Adding at the back keeps the oldest action first. The list is read when the interaction marker
// ends, so an action appended afterwards appears only in a later send.
void CardInstrumentation::appendAction(const std::string& action) { actionPerformedList().push_back(action); }

}  // namespace jorvale
