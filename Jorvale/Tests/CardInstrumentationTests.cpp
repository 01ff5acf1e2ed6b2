/*
 * Checks the events that CardInstrumentation sends, using a small conforming card, a recording
 * sink and a clock the tests set by hand. One group covers interaction events, which are sent at
 * once; the other covers the loading and interaction markers, which are started, kept in the card
 * and sent when ended. Together they pin down the field values, the times in milliseconds, and
 * what remains stored in the card after sending.
 */
#include "Jorvale/CardInstrumentation/CardInstrumentation.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"

#include <gtest/gtest.h>

namespace jorvale {
namespace {

using platform::foundation::JSON;
using Event = tessaline::InstrumentationEvent;

// Minimal conformer: the mutable accessors return references to its own members, so the code under
// test and the tests work on the same markers and action list. It holds the sink by reference, so
// the sink must outlive it.
class RecordCard final : public CardInstrumentation {
public:
    explicit RecordCard(testsupport::RecordingInstrumentation& sink) : sink_(sink) {}

    tessaline::Instrumentation& instrumentation() const override { return sink_; }
    std::string cardType() const override { return "RecentRecords"; }
    std::vector<std::string>& actionPerformedList() override { return actions_; }
    std::optional<Event>& pageViewLoadingMarker() override { return loading_; }
    std::optional<Event>& pageViewInteractionMarker() override { return interaction_; }

private:
    testsupport::RecordingInstrumentation& sink_;
    std::vector<std::string> actions_;
    std::optional<Event> loading_, interaction_;
};

class CardInstrumentationTest : public ::testing::Test {
protected:
    // Takes seconds, whereas the events report milliseconds: at(12.5) shows up as 12'500.
    void at(double seconds) { scope.clock().setNow(platform::foundation::Date::fromSecondsSince1970(seconds)); }

    platform::ui::testing::ApplicationScope scope;
    // Declared before the card, which refers to it; members are destroyed in reverse order, so the
    // card goes first.
    testsupport::RecordingInstrumentation sink;
    RecordCard card{sink};
};

TEST_F(CardInstrumentationTest, InteractionEventFieldByField) {
    // The extras deliberately clash with two fixed attributes. The expected result shows that the
    // fixed "Yes" and "0.1" win over "No" and 2, while the unrelated row passes through.
    card.logInteractionEvent("001xx", "Account", "openRecord", "record-row", "recent",
                             JSON{{"isExperimental", "No"}, {"experimentVersion", 2}, {"row", 3}});

    // An ASSERT rather than an EXPECT, because indexing an empty list on the next line would be
    // undefined.
    ASSERT_EQ(sink.events().size(), 1u);
    const Event event = sink.events()[0];
    EXPECT_EQ(event.name, "click");
    EXPECT_EQ(*event.attributes, (JSON{{"isExperimental", "Yes"}, {"experimentVersion", "0.1"}, {"row", 3}}));
    EXPECT_FALSE(event.marks.has_value());
    EXPECT_EQ(event.schemaType, Event::SchemaType::interaction);
    EXPECT_EQ(event.eventType, Event::EventType::user);
    EXPECT_FALSE(event.perfTime.has_value());
    EXPECT_EQ(event.page->entity, "001xx");
    EXPECT_EQ(event.page->entityType, "Account");
    EXPECT_EQ(event.page->context, "native:mobilehome");
    EXPECT_FALSE(event.page->attributes.has_value());
    EXPECT_EQ(event.locator->locatorTarget, "record-row");
    EXPECT_EQ(event.locator->locatorScope, "recent");
    EXPECT_EQ(*event.locator->locatorContext, (JSON{{"devNameOrId", "openRecord"}}));
    // Sending an interaction event directly must not create a stored marker.
    EXPECT_FALSE(card.pageViewInteractionMarker().has_value());
}

TEST_F(CardInstrumentationTest, InteractionEventWithoutEntityOrExtras) {
    card.logInteractionEvent(std::nullopt, std::nullopt, "d", "t", "s", std::nullopt);
    const Event event = sink.events().at(0);
    EXPECT_FALSE(event.page->entity.has_value());
    EXPECT_FALSE(event.page->entityType.has_value());
    EXPECT_EQ(event.page->context, "native:mobilehome");
    // Without extras the fixed attributes are still sent.
    EXPECT_EQ(*event.attributes, (JSON{{"isExperimental", "Yes"}, {"experimentVersion", "0.1"}}));
}

TEST_F(CardInstrumentationTest, LoadingMarkerFieldByField) {
    // Ending a marker that was never started must send nothing.
    card.endAndLogPageViewLoadingMarker();
    EXPECT_TRUE(sink.events().empty());  // nothing started

    at(10);
    // Starting only stores the marker, with the clock at 10 s; the event goes out when it is ended
    // at 12.5 s.
    card.startPageViewLoadingMarker(-42);
    EXPECT_TRUE(sink.events().empty());
    at(12.5);
    // The exact attribute comparison below also proves that performed actions do not leak into the
    // loading event.
    card.appendAction("refresh");
    card.endAndLogPageViewLoadingMarker();

    ASSERT_EQ(sink.events().size(), 1u);
    const Event event = sink.events()[0];
    EXPECT_EQ(event.name, "");
    EXPECT_EQ(*event.attributes, (JSON{{"isExperimental", "Yes"},
                                      {"experimentVersion", "0.1"},
                                      {"cardType", "RecentRecords"},
                                      {"hashValue", -42}}));
    EXPECT_EQ(event.schemaType, Event::SchemaType::pageView);
    EXPECT_FALSE(event.eventType.has_value());
    EXPECT_FALSE(event.marks.has_value());
    EXPECT_EQ(event.perfTime->startTime, 10'000);
    EXPECT_EQ(event.perfTime->endTime, 12'500);
    EXPECT_FALSE(event.page->entity.has_value());
    EXPECT_EQ(event.page->entityType, "RecentRecords");
    EXPECT_EQ(event.page->context, "native:mobilehome");
    EXPECT_EQ(event.locator->locatorTarget, "mobilehome-action");
    EXPECT_EQ(event.locator->locatorScope, "mobilehome");
    EXPECT_EQ(*event.locator->locatorContext, (JSON{{"devNameOrId", "MobileHomeCardLoad"}}));
    EXPECT_TRUE(card.pageViewLoadingMarker().has_value());  // stays after it is sent
}

TEST_F(CardInstrumentationTest, InteractionMarkerCarriesTheActionsOnlyInWhatIsSent) {
    at(1);
    card.startPageViewInteractionMarker(7, "first", "home", "dropped");
    at(2);
    card.startPageViewInteractionMarker(8, "card", "home", "RecentRecords");  // replaces the first unsent
    at(3);
    // Ended before any action is recorded, so the first event must carry an empty array rather
    // than lack the key.
    card.endAndLogPageViewInteractionMarker();
    card.appendAction("open");
    card.appendAction("pin");
    at(4);
    // The same marker is ended a second time: the start stays at 2'000 while the end moves from
    // 3'000 to 4'000, and the actions recorded in between are included.
    card.endAndLogPageViewInteractionMarker();

    const auto events = sink.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ((*events[0].attributes)["actionsPerformed"], JSON::array());
    EXPECT_EQ((*events[1].attributes)["actionsPerformed"], (JSON{"open", "pin"}));
    for (const auto& event : events) {
        // 2'000 and hash value 8 come from the second start; the one made at 1 s with hash value 7
        // leaves no trace.
        EXPECT_EQ(event.perfTime->startTime, 2'000);
        EXPECT_EQ((*event.attributes)["hashValue"], 8);
        EXPECT_EQ(event.locator->locatorTarget, "card");
        EXPECT_EQ(*event.locator->locatorContext, (JSON{{"devNameOrId", "RecentRecords"}}));
    }
    EXPECT_EQ(events[0].perfTime->endTime, 3'000);
    EXPECT_EQ(events[1].perfTime->endTime, 4'000);
    // The action list belongs to the sent event alone; the stored marker must stay without it even
    // after two sends.
    EXPECT_FALSE(card.pageViewInteractionMarker()->attributes->contains("actionsPerformed"));
}

TEST_F(CardInstrumentationTest, AMarkerWithoutTimesIsSentWithoutAnEndTime) {
    // A marker set by hand with every optional field empty, to show that ending it fills in
    // neither times nor attributes.
    card.pageViewLoadingMarker() =
        Event("custom", std::nullopt, Event::SchemaType::pageView, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt);
    card.endAndLogPageViewLoadingMarker();
    // Relies on the loading marker still being stored after it was sent.
    card.pageViewInteractionMarker() = card.pageViewLoadingMarker();
    card.endAndLogPageViewInteractionMarker();

    const auto events = sink.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].perfTime.has_value());
    EXPECT_FALSE(events[1].attributes.has_value());  // no attributes to add the actions to
}

}  // namespace
}  // namespace jorvale
