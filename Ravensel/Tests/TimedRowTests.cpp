/*
 * Checks a row that shows a record's time span, its main text and up to two sub lines. Some tests
 * build the row and read its view model; others render it and look up its texts by identifier, or
 * reach it from a node through UVMMap. Status and colours follow the fixture's manual clock and
 * the time text follows the process's TZ, so a test sets these before it builds a row. Heights
 * come back through a callback or a list's view model, and taps end in a counter or a recorded
 * page reference.
 */
#include "Ravensel/BaseComponents/QuorvaneTimedRow.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Tests/RenderFixture.h"
#include "Ravensel/Utilities/StencilUtilities.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Foundation/DateFormat.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
namespace foundation = platform::foundation;
using kestrimo::FreeJSONObject;
using Roles = std::map<std::string, std::string>;

// Role on the left, record field on the right: with this map the row takes its main text from the
// record's "Subject". Tests pass smaller maps to drop roles.
const Roles kAllRoles{{"startTime", "Start"}, {"endTime", "End"}, {"mainField", "Subject"},
                      {"subField1", "Location"}, {"subField2", "Who"}};

// Passing std::nullopt as the field map makes the row look for the role names themselves among the
// fields. An empty id turns the row into a placeholder. The default id and "Event" come back in
// the page reference that the adapter test checks.
RecordRepresentation event(FreeJSONObject fields, std::optional<Roles> fieldmap = kAllRoles, std::string id = "00U1") {
    return RecordRepresentation(std::move(id), "Event", std::nullopt, std::nullopt, {}, std::move(fields),
                                std::move(fieldmap));
}

// A list's view model as far as rows see it: the height they report.
class HeightSink final : public ListViewModelRepresentation {
public:
    std::vector<RecordRepresentation> records() const override { return {}; }
    void setRecords(std::vector<RecordRepresentation>) override {}
    double rowHeight() const override { return height; }
    void setRowHeight(double value) override { height = value; }
    LoadingState loadingState() const override { return LoadingState::complete; }
    void setLoadingState(LoadingState) override {}
    void reload() override {}
    // Stays 0 until a row reports, so 0 also stands for "nothing was reported".
    double height = 0;
};

// Rows on a manual clock, in a time zone and locale the test picks; both restored afterwards.
class TimedRowTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Copied into a string before useZone overwrites the variable, because the pointer from
        // getenv need not survive setenv. An unset TZ leaves savedZone empty, and TearDown then
        // unsets it again.
        if (const char* tz = std::getenv("TZ")) savedZone = tz;
        savedLocale = foundation::currentLocale();
        foundation::setCurrentLocale("en_US");
        useZone("Europe/Berlin");
        registry->registerService(std::make_shared<ViewProviderService>(), api);
    }
    void TearDown() override {
        RenderFixture::TearDown();
        registry->removeAll();
        if (savedZone) {
            setenv("TZ", savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        foundation::setCurrentLocale(savedLocale);
        // This value sits in a shared object that outlives the fixture, and showing a placeholder
        // moves it to its end value. Without the reset the next test would start with the pulse
        // already moved.
        StencilUtilities::shared()->opaqueValue = StencilUtilities::BEGIN_ANIMATION_VALUE;
    }

    // Changes the whole process's environment; the 1 lets it replace a zone set earlier in the
    // same test.
    static void useZone(const char* zone) { setenv("TZ", zone, 1); }
    // The stamp needs milliseconds and an offset such as "+0200" or "Z", since the parsed date is
    // dereferenced without a check.
    void setNow(const char* stamp) {
        clock.setNow(*foundation::parseDate(stamp, "yyyy-MM-dd'T'HH:mm:ss.SSSZ", "en_US"));
    }

    // Renders the row and returns the height it passed to its callback during show, or 0 if it
    // passed none. Taps on the row add to the fixture's counter.
    double showRow(RecordRepresentation shown) {
        double reported = 0;
        show(dcl::component<QuorvaneTimedRow>(std::move(shown), [this] { ++taps; },
                                              [&reported](double height) { reported = height; }));
        return reported;
    }

    // Keeps a missing element (nullopt) apart from one that is there with empty text (""), which
    // the row shows when it has no start time.
    std::optional<std::string> text(const char* identifier) const {
        const auto found = driver->findIfAny(identifier);
        return found ? std::optional(driver->text(*found)) : std::nullopt;
    }

    std::optional<std::string> savedZone;
    std::string savedLocale;
    int taps = 0;
    // Registry and navigation must stay declared above api: members are initialised in declaration
    // order, and api's initialiser takes both.
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), navigation, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
};

// Status is decided to the millisecond with both ends included, and the interval text is written
// in the current zone, whatever offset the record's stamps carry.
TEST_F(TimedRowTest, TheSpanIsPresentFromItsStartToItsEndInclusiveInEachZone) {
    struct Zone {
        const char* name;
        const char* offset;  // in May
    };
    struct Moment {
        const char* clock;
        TimedObjectStatus status;
    };
    // One millisecond separates the outer cases from the span: 08:59:59.999 is still future and
    // 10:00:00.001 is already past, while both exact ends count as present.
    const Moment moments[] = {
        {"08:59:59.999", TimedObjectStatus::future},
        {"09:00:00.000", TimedObjectStatus::present},
        {"10:00:00.000", TimedObjectStatus::present},
        {"10:00:00.001", TimedObjectStatus::past},
    };
    // The record is written with the zone's own offset, so 9:00 is 07:00 UTC in Berlin and 13:00
    // UTC in New York, yet both must read "9:00 AM".
    for (const Zone zone : {Zone{"Europe/Berlin", "+0200"}, Zone{"America/New_York", "-0400"}}) {
        useZone(zone.name);
        const std::string day = "2024-05-06T";
        const auto record = event({{"Start", day + "09:00:00.000" + zone.offset},
                                   {"End", day + "10:00:00.000" + zone.offset},
                                   {"Subject", "Stand-up"}});
        for (const Moment& moment : moments) {
            setNow((day + moment.clock + zone.offset).c_str());
            // A new row is built after each move of the clock, so every status is worked out for
            // the moment just set.
            const QuorvaneTimedRow row(record, {}, nullptr);
            EXPECT_EQ(row.timedRowViewModel().status(), moment.status) << zone.name << " " << moment.clock;
            EXPECT_EQ(row.timedRowViewModel().timeInterval(), "9:00 AM - 10:00 AM") << zone.name;
        }
    }
    // The same instants read on another clock.
    useZone("America/New_York");
    // The two stamps use different offsets: 09:00+0200 is 07:00 UTC, or 3:00 AM at New York's
    // -0400, and 10:00Z is 6:00 AM there.
    const QuorvaneTimedRow row(event({{"Start", "2024-05-06T09:00:00.000+0200"}, {"End", "2024-05-06T10:00:00.000Z"}}),
                               {}, nullptr);
    EXPECT_EQ(row.timedRowViewModel().timeInterval(), "3:00 AM - 6:00 AM");
}

TEST_F(TimedRowTest, AnEndedSpanGreysTheWholeRow) {
    const auto record = event({{"Start", "2024-05-06T09:00:00.000Z"},
                               {"End", "2024-05-06T10:00:00.000Z"},
                               {"Subject", "Review"},
                               {"Location", "Room 4"}});
    struct Case {
        const char* now;
        ui::Color main, other;
    };
    // In order: during, before and after the span. A future row looks like a present one; only
    // after the end do the main text, time and sub line all take the placeholder colour.
    const Case cases[] = {
        {"2024-05-06T09:30:00.000Z", ColorPalette::paletteNeutral10(), ColorPalette::paletteNeutral30()},
        {"2024-05-06T08:00:00.000Z", ColorPalette::paletteNeutral10(), ColorPalette::paletteNeutral30()},
        {"2024-05-06T11:00:00.000Z", ColorPalette::colorTextPlaceholder(), ColorPalette::colorTextPlaceholder()},
    };
    for (const Case& c : cases) {
        setNow(c.now);
        showRow(record);
        EXPECT_EQ(driver->style(driver->find("record_text")).foreground, c.main) << c.now;
        EXPECT_EQ(driver->style(driver->find("record_text")).font, ui::Font::system(14, ui::FontWeight::semibold));
        EXPECT_EQ(driver->style(driver->find("record_time")).foreground, c.other) << c.now;
        EXPECT_EQ(driver->style(driver->find("record_sub_text")).foreground, c.other) << c.now;
    }
    // The row on screen is the last case, whose span has ended, so this also shows that a greyed
    // row still takes taps.
    driver->tap(driver->find("row"));
    EXPECT_EQ(taps, 1);
}

// Height depends on which sub fields are mapped, not on their values: 108 for both, 83 for
// subField1 alone, and 62 for subField2 alone or no map. The values decide how many sub lines are
// drawn, and thereby the padding: with no line the time gets 4 and the main text 0, with at least
// one they get 0 and 8.
TEST_F(TimedRowTest, HeightFollowsTheFieldMapKeysAndLinesTheValues) {
    struct Case {
        const char* name;
        FreeJSONObject fields;
        std::optional<Roles> fieldmap;
        double height;
        std::optional<std::string> time;
        std::size_t subLines;
        double timePadding, mainPadding;
    };
    const FreeJSONObject full{{"Start", "2024-05-06T09:00:00.000+0200"},
                              {"End", "2024-05-06T10:00:00.000+0200"},
                              {"Subject", "Demo"},
                              {"Location", "Hall"},
                              {"Who", "Ada"}};
    // "Location" is empty and "Who" is a number in the second case, so neither gives a line
    // although the height stays 108. A start without an end runs to 11:59 PM, while an end without
    // a start gives an empty time. In the third case the time is empty too, because startTime
    // isn't mapped even though the record has a "Start".
    const Case cases[] = {
        {"all roles", full, kAllRoles, 108, "9:00 AM - 10:00 AM", 2, 0, 8},
        {"sub fields mapped but empty", {{"Start", "2024-05-06T09:00:00.000+0200"}, {"Location", ""}, {"Who", 3}},
         kAllRoles, 108, "9:00 AM - 11:59 PM", 0, 4, 0},
        {"only the second sub field", full, Roles{{"mainField", "Subject"}, {"subField2", "Who"}}, 62, "", 1, 0, 8},
        {"first sub field", full, Roles{{"startTime", "Start"}, {"subField1", "Location"}}, 83, "9:00 AM - 11:59 PM",
         1, 0, 8},
        {"no field map: roles read by key",
         {{"startTime", FreeJSONObject{{"value", "2024-05-06T09:00:00.000+0200"}}},
          {"mainField", FreeJSONObject{{"value", "Direct"}}}},
         std::nullopt, 62, "9:00 AM - 11:59 PM", 0, 4, 0},
        {"no start", {{"End", "2024-05-06T10:00:00.000+0200"}}, kAllRoles, 108, "", 0, 4, 0},
    };
    setNow("2024-05-06T08:00:00.000+0200");
    for (const Case& c : cases) {
        EXPECT_EQ(showRow(event(c.fields, c.fieldmap)), c.height) << c.name;
        EXPECT_EQ(text("record_time"), c.time) << c.name;
        EXPECT_EQ(driver->findAll("record_sub_text").size(), c.subLines) << c.name;
        // Both texts must carry a Padding even when its length is 0, as the modifier is
        // dereferenced without a check.
        EXPECT_EQ(driver->find("record_time").element().modifier<dcl::Padding>()->length, c.timePadding) << c.name;
        EXPECT_EQ(driver->find("record_text").element().modifier<dcl::Padding>()->length, c.mainPadding) << c.name;
    }
}

TEST_F(TimedRowTest, APlaceholderShowsBarsForItsFieldMapAndPulsesWithTheOthers) {
    struct Case {
        Roles fieldmap;
        std::size_t bars;
        double height;
    };
    // Two bars are the base. Mapping subField1 adds a third, and subField2 adds a fourth only
    // beside subField1; alone it leaves 2 bars and height 62.
    const Case cases[] = {
        {{{"subField2", "x"}}, 2, 62},
        {{{"subField1", "x"}}, 3, 83},
        {{{"subField1", "x"}, {"subField2", "y"}}, 4, 108},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(showRow(event({}, c.fieldmap, "")), c.height);
        EXPECT_FALSE(driver->findIfAny("row"));
        // The root's first child is the skeleton, its single child is the column, and that
        // column's children are the bars. A second child of the skeleton would be an icon.
        const auto& skeleton = driver->root().element().children().front();
        EXPECT_EQ(skeleton.modifier<dcl::Frame>()->spec.height, c.height);
        ASSERT_EQ(skeleton.children().size(), 1u) << "no icon";
        EXPECT_EQ(skeleton.children().front().children().size(), c.bars);
        EXPECT_EQ(StencilUtilities::shared()->opaqueValue.get(), StencilUtilities::END_ANIMATION_VALUE);
    }
}

TEST_F(TimedRowTest, TheAdapterShowsTheContextsRecordReportsItsHeightAndOpensIt) {
    auto sink = std::make_shared<HeightSink>();
    const auto showNode = [&](std::optional<RecordRepresentation> record, std::shared_ptr<tessaline::PlatformAPI> with) {
        show(dcl::component<UVMMap>(
            testing::node(R"({"definition": "rvl/timedRow", "properties": {"displayIcon": false, "subField1": "x"}})"),
            ComponentContext(std::move(record), nullptr, std::move(with), sink)));
    };
    // Has to come first: the sink keeps the last height reported, so its 0 proves something only
    // before any row has been shown.
    showNode(std::nullopt, api);
    EXPECT_EQ(sink->height, 0) << "no record, no row, no height";
    EXPECT_FALSE(driver->findIfAny("row"));

    showNode(event({{"Subject", "Demo"}}, Roles{{"mainField", "Subject"}, {"subField1", "Subject"}}), api);
    EXPECT_EQ(sink->height, 83) << "the node's properties are not read";
    driver->tap(driver->find("row"));
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0]["attributes"]["recordId"], "00U1");
    EXPECT_EQ(navigation->pageReferences()[0]["attributes"]["objectApiName"], "Event");

    // Shares the registry, so the node still resolves to a row, but has no navigation. The
    // recorder must still hold just the one visit from the earlier tap.
    auto withoutNavigation = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
    showNode(event({{"Subject", "Demo"}}), withoutNavigation);
    driver->tap(driver->find("row"));
    EXPECT_EQ(navigation->visits().size(), 1u);
}

// The text for present is "Current", so "Present" finds nothing, and neither does "past" in lower
// case.
TEST(TimedObjectStatusTest, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(rawValue(TimedObjectStatus::present), "Current");
    EXPECT_EQ(timedObjectStatus("Past"), TimedObjectStatus::past);
    EXPECT_EQ(timedObjectStatus("Future"), TimedObjectStatus::future);
    EXPECT_EQ(timedObjectStatus("Present"), std::nullopt);
    EXPECT_EQ(timedObjectStatus("past"), std::nullopt);
}

}  // namespace
}  // namespace ravensel
