/*
 * Pins how the metadata models decode and encode JSON, how a theme's colours and icons are chosen,
 * and how request text and fetch timestamps are built. Literal values or JSON text go in, and the
 * tests compare the decoded fields, the re-encoded JSON or the exception thrown. Much of the
 * checking concerns the difference between a key that is absent, null, empty or of the wrong type,
 * because each model treats these differently. Every test builds its own inputs and shares no
 * state, so they can run in any order.
 */
#include "Hestrand/Classes/DataServices/FetchTimestamp.h"
#include "Hestrand/Classes/DataServices/MetadataRequest.h"
#include "Hestrand/Classes/Models/ObjectCompactLayoutInfo.h"
#include "Hestrand/Classes/Models/ObjectLayoutInfo.h"
#include "Hestrand/Classes/Models/ObjectPresentationInfo.h"
#include "Hestrand/Classes/Models/ObjectQualifiedApiNameInfo.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace hestrand {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;

// Expected output goes through this as well as input, so the comparisons are between JSON values
// and spacing in the literals does not matter.
JSON json(const char* text) { return JSON::parse(text); }

// The content type comes last here, unlike in IconInfo, so that it can default to PNG and only the
// SVG cases need to spell it out.
IconInfo icon(std::string theme, std::string url, std::optional<std::int64_t> width, std::string type = "image/png") {
    return IconInfo{std::move(type), std::move(theme), std::move(url), width};
}

// An entry of the requested theme wins over list order: theme4 gives 222222 although it is second.
// theme9 matches nothing and gets the first entry, 111111, which belongs to theme3.
TEST(ThemeItemTest, ColourFallsBackToTheFirstEntryAndIsAbsentWithoutColours) {
    ThemeItem item{
        "Account", std::vector<ColorInfo>{{"111111", "primary", "theme3"}, {"222222", "primary", "theme4"}}, {}};
    EXPECT_EQ(item.color("theme4"), "222222");
    EXPECT_EQ(item.color("theme9"), "111111");
    // An empty list and an absent one must give the same answer, so the fallback to the first
    // entry may only run when there is one.
    item.colors = std::vector<ColorInfo>{};
    EXPECT_EQ(item.color("theme4"), std::nullopt);
    item.colors.reset();
    EXPECT_EQ(item.color("theme4"), std::nullopt);
}

TEST(ThemeItemTest, IconChoiceByWidth) {
    struct Case {
        const char* name;
        std::vector<IconInfo> icons;
        std::optional<std::string> small, large, svg;
    };
    // The first case shows the plain rule: of the theme's icons with a positive width, the
    // narrowest is small and the widest large. On a tie the earlier icon wins both ways, so large
    // is not simply the last of a sorted list. In the third case theme4 has only a missing and a
    // zero width, so all icons compete: the one without a width counts as smallest and other40 as
    // largest. An SVG with a width competes too (24 against 48), but the SVG lookup itself never
    // falls back to another theme.
    const std::vector<Case> cases{
        {"theme widths",
         {icon("theme4", "w120", 120), icon("theme4", "w60", 60), icon("theme4", "w16", 16)},
         "w16",
         "w120",
         std::nullopt},
        {"equal widths keep list order",
         {icon("theme4", "a60", 60), icon("theme4", "b60", 60)},
         "a60",
         "a60",
         std::nullopt},
        {"no positive width falls back to every icon",
         {icon("theme4", "none", std::nullopt), icon("theme4", "zero", 0), icon("theme3", "other40", 40)},
         "none",
         "other40",
         std::nullopt},
        {"only another theme", {icon("theme3", "w32", 32), icon("theme3", "w64", 64)}, "w32", "w64", std::nullopt},
        {"svg of the theme only",
         {icon("theme3", "svg3", std::nullopt, "image/svg+xml"), icon("theme4", "svg4", 24, "image/svg+xml"),
          icon("theme4", "png", 48)},
         "svg4",
         "png",
         "svg4"},
        {"no icons", {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ThemeItem item{"Account", std::nullopt, c.icons};
        EXPECT_EQ(item.smallIconUrl("theme4"), c.small) << c.name;
        EXPECT_EQ(item.largeIconUrl("theme4"), c.large) << c.name;
        EXPECT_EQ(item.svgIconUrl("theme4"), c.svg) << c.name;
    }
}

// Unknown keys such as extra are ignored and a null width reads as absent, while a missing or
// mistyped field in one item rejects the complete response. Absent colours are left out again on
// encoding and not written as null.
TEST(ThemeItemTest, DecodingIsStrictForTheWholeResponse) {
    auto ok = json(
        R"({"themeItems":[{"name":"A","icons":[{"contentType":"image/png","theme":"t","url":"u","width":null}],"extra":1}]})");
    const auto response = ok.get<ThemeResponse>();
    ASSERT_EQ(response.themeItems.size(), 1u);
    EXPECT_FALSE(response.themeItems[0].colors);
    EXPECT_FALSE(response.themeItems[0].icons[0].width);
    EXPECT_FALSE(JSON(response.themeItems[0]).contains("colors"));

    // In turn: an item without icons, a width given as a string, and a colour lacking one of its
    // three fields. The colours list is optional, but an entry inside it must be complete.
    for (const char* bad :
         {R"({"themeItems":[{"name":"A"}]})",
          R"({"themeItems":[{"name":"A","icons":[{"contentType":"x","theme":"t","url":"u","width":"16"}]}]})",
          R"({"themeItems":[{"name":"A","icons":[],"colors":[{"color":"1","theme":"t"}]}]})"}) {
        EXPECT_THROW(json(bad).get<ThemeResponse>(), JSON::exception) << bad;
    }
}

TEST(KObjectTest, KeyPrefixIsOptionalAndCreateableRequired) {
    const auto kObject =
        json(R"({"name":"X","keyPrefix":null,"label":"L","labelPlural":"Ls","createable":false,"custom":true})")
            .get<KObject>();
    EXPECT_EQ(kObject, (KObject{"X", std::nullopt, "L", "Ls", false}));
    // The unknown key custom and the null keyPrefix both vanish on re-encoding, so what is written
    // holds only the fields the model knows and has a value for.
    EXPECT_EQ(JSON(kObject), json(R"({"name":"X","label":"L","labelPlural":"Ls","createable":false})"));
    EXPECT_THROW(json(R"({"name":"X","label":"L","labelPlural":"Ls"})").get<KObject>(), JSON::exception);
    EXPECT_THROW(json(R"({"name":"X","label":"L","labelPlural":"Ls","createable":"yes"})").get<KObject>(),
                 JSON::exception);
}

TEST(PresentationInfoTest, ThemeItemGivesColourAndIconsForTheTheme) {
    const KObject account{"Account", "001", "Account", "Accounts", true};
    const ThemeItem theme{"Account",
                          std::vector<ColorInfo>{{"7F8DE1", "primary", "theme4"}},
                          {icon("theme4", "large", 120), icon("theme4", "small", 16),
                           icon("theme4", "svg", std::nullopt, "image/svg+xml")}};

    // The names and createable come from the object description, the colour and icons from the
    // theme item. The SVG has no width, so it stays out of the size contest and small (16) and
    // large (120) win.
    const PresentationInfo themed(theme, account, "theme4");
    EXPECT_EQ(themed.apiName, "Account");
    EXPECT_EQ(themed.label, "Account");
    EXPECT_EQ(themed.labelPlural, "Accounts");
    EXPECT_TRUE(themed.createable);
    EXPECT_EQ(themed.color, "7F8DE1");
    EXPECT_EQ(themed.svgIconUrl, "svg");
    EXPECT_EQ(themed.smallIconUrl, "small");
    EXPECT_EQ(themed.largeIconUrl, "large");

    // Without a theme item the description alone is enough: the names are filled and the four
    // theme-dependent fields stay absent.
    const PresentationInfo plain(std::nullopt, account, "theme4");
    EXPECT_EQ(plain.apiName, "Account");
    EXPECT_EQ(plain.labelPlural, "Accounts");
    EXPECT_FALSE(plain.color || plain.svgIconUrl || plain.smallIconUrl || plain.largeIconUrl);
}

// The type part is always built, here from a description without a theme. The instance part
// appears only when both of its inputs are present; one alone yields no instance, not a
// half-filled one.
TEST(PresentationInfoTest, InstanceNeedsBothItsThemeAndItsDescription) {
    const KObject listView{"ListView", "00B", "List View", "List Views", false};
    const KObject contact{"Contact", "003", "Contact", "Contacts", true};
    const ThemeItem contactTheme{"Contact", std::nullopt, {}};
    struct Case {
        std::optional<ThemeItem> theme;
        std::optional<KObject> instance;
        bool expectInstance;
    };
    for (const auto& c : {Case{contactTheme, contact, true}, Case{std::nullopt, contact, false},
                          Case{contactTheme, std::nullopt, false}}) {
        const ObjectPresentationInfo info(std::nullopt, listView, "theme4", c.theme, c.instance);
        EXPECT_EQ(info.typePresentationInfo.apiName, "ListView");
        // Must be an ASSERT: it ends the test on a mismatch, before the optional is dereferenced
        // below.
        ASSERT_EQ(info.instancePresentationInfo.has_value(), c.expectInstance);
        if (c.expectInstance) {
            EXPECT_EQ(info.instancePresentationInfo->apiName, "Contact");
        }
    }
}

// createable is a plain bool, so it is written even when false and must be there to decode.
// Optional fields are dropped when absent, and a null instance reads back equal to a missing one.
TEST(PresentationInfoTest, JSONLeavesOutAbsentFields) {
    ObjectPresentationInfo info;
    info.typePresentationInfo.apiName = "Task";
    EXPECT_EQ(JSON(info), json(R"({"typePresentationInfo":{"apiName":"Task","createable":false}})"));
    EXPECT_EQ(json(R"({"typePresentationInfo":{"apiName":"Task","createable":false},"instancePresentationInfo":null})")
                  .get<ObjectPresentationInfo>(),
              info);
    EXPECT_THROW(json(R"({"typePresentationInfo":{"apiName":"Task"}})").get<ObjectPresentationInfo>(), JSON::exception);
}

TEST(ObjectLayoutInfoTest, FormatIsOptionalAndEveryElementIsRequiredToDecode) {
    const auto layouts = json(R"([{"objectType":"A","limitRows":5,"searchColumns":[
        {"name":"N","label":"L","field":"A.N"},{"name":"P","label":"P","format":null,"field":"A.P"}]}])")
                             .get<std::vector<ObjectLayoutInfo>>();
    ASSERT_EQ(layouts[0].searchColumns.size(), 2u);
    EXPECT_FALSE(layouts[0].searchColumns[1].format);
    EXPECT_FALSE(JSON(layouts[0]).at("searchColumns").at(1).contains("format"));
    // B carries nothing but its objectType. A decoder that skipped bad elements would return a
    // shorter list here; the array has to throw instead.
    EXPECT_THROW(
        json(R"([{"objectType":"A","searchColumns":[]},{"objectType":"B"}])").get<std::vector<ObjectLayoutInfo>>(),
        JSON::exception);
}

// A component becomes a field only if it has details. Group has none, so it is dropped together
// with its child Lost, which leaves Name, Empty and OwnerId.
TEST(CompactLayoutModelTest, ServerFormIsFlattened) {
    const auto layout = ObjectCompactLayoutInfo::fromJSON(json(R"({"objectType":"Contact","fieldItems":[
        {"label":"Item Label","layoutComponents":[
            {"value":"Name","details":{"type":"string","label":"Detail Label","referenceTo":[],"htmlFormatted":false},
             "components":[{"value":"First","details":{"type":"string","label":"First Name","referenceTo":[],"htmlFormatted":false}},
                           {"value":"Spacer"}]},
            {"value":"Group","components":[{"value":"Lost","details":{"type":"string","label":"Lost","referenceTo":[],"htmlFormatted":false}}]},
            {"value":"Empty","details":{"type":"string","label":"E","referenceTo":[],"htmlFormatted":true},"components":[{"value":"x"}]},
            {"value":"OwnerId","details":{"type":"reference","label":"Owner","referenceTo":["User","Group"],"relationshipName":"Owner","htmlFormatted":false}}
        ]}]})"));
    EXPECT_EQ(layout.objectType, "Contact");
    ASSERT_EQ(layout.layoutFields.size(), 3u);
    const auto& name = *layout.layoutFields[0];
    EXPECT_EQ(name.apiName(), "Name");
    // A top-level field takes the label of its enclosing item, not the one in its details; the
    // nested field below keeps its own detail label, First Name.
    EXPECT_EQ(name.label(), "Item Label");
    // An empty referenceTo list reads as no reference. With several entries, as for OwnerId, the
    // first one is taken: User out of User and Group.
    EXPECT_FALSE(name.referenceTo());
    ASSERT_TRUE(name.layoutFields());
    // Spacer has no details, so only First remains of the two components.
    ASSERT_EQ(name.layoutFields()->size(), 1u);
    EXPECT_EQ(name.layoutFields()->at(0)->label(), "First Name");
    EXPECT_FALSE(name.layoutFields()->at(0)->layoutFields());
    // Empty had components but none with details, so its list is present and empty. First had no
    // components key at all, so its list is absent; the two states must stay distinct.
    ASSERT_TRUE(layout.layoutFields[1]->layoutFields());
    EXPECT_TRUE(layout.layoutFields[1]->layoutFields()->empty());
    EXPECT_TRUE(layout.layoutFields[1]->htmlFormatted());
    EXPECT_EQ(layout.layoutFields[2]->referenceTo(), "User");
    EXPECT_EQ(layout.layoutFields[2]->relationshipName(), "Owner");

    // toJSON writes the flattened form, without fieldItems, so this second decode takes the other
    // path through fromJSON and must arrive at the same layout.
    const auto again = ObjectCompactLayoutInfo::fromJSON(layout.toJSON());
    EXPECT_EQ(again.toJSON(), layout.toJSON());
    EXPECT_FALSE(layout.toJSON().contains("fieldItems"));
}

TEST(CompactLayoutModelTest, FlatFormFirstThenServerForm) {
    const auto both = ObjectCompactLayoutInfo::fromJSON(json(R"({"objectType":"A",
        "layoutFields":[{"apiName":"Flat","fieldType":"string","label":"F","htmlFormatted":false}],
        "fieldItems":[{"label":"S","layoutComponents":[{"value":"Server","details":{"type":"string","label":"S","referenceTo":[],"htmlFormatted":false}}]}]})"));
    EXPECT_EQ(both.layoutFields.at(0)->apiName(), "Flat");
    // The flat field lacks fieldType. That does not throw: the flat form is given up and the
    // server form is read, giving Server.
    const auto fallback = ObjectCompactLayoutInfo::fromJSON(json(R"({"objectType":"A",
        "layoutFields":[{"apiName":"Flat","label":"F","htmlFormatted":false}],
        "fieldItems":[{"label":"S","layoutComponents":[{"value":"Server","details":{"type":"string","label":"S","referenceTo":[],"htmlFormatted":false}}]}]})"));
    EXPECT_EQ(fallback.layoutFields.at(0)->apiName(), "Server");

    const char* details =
        R"({"objectType":"A","fieldItems":[{"label":"S","layoutComponents":[{"value":"V","details":%s}]}]})";
    // Swaps the two characters of the %s marker for the details text. The marker has to occur in
    // the template, since replace throws on a position that was not found.
    auto withDetails = [&](const std::string& d) {
        std::string text(details);
        text.replace(text.find("%s"), 2, d);
        return JSON::parse(text);
    };
    // Control case: complete details decode, so the exceptions below can be put down to the one
    // key each text leaves out.
    EXPECT_NO_THROW(ObjectCompactLayoutInfo::fromJSON(
        withDetails(R"({"type":"t","label":"l","referenceTo":[],"htmlFormatted":false})")));
    for (const char* missing :
         {R"({"label":"l","referenceTo":[],"htmlFormatted":false})",
          R"({"type":"t","referenceTo":[],"htmlFormatted":false})", R"({"type":"t","label":"l","htmlFormatted":false})",
          R"({"type":"t","label":"l","referenceTo":[]})"}) {
        // Details that are present but incomplete are an error, unlike missing details, which
        // merely drop the component. One such layout fails the whole set of results.
        EXPECT_THROW(CompactLayoutResults::fromJSON(JSON{{"A", withDetails(missing)}}), JSON::exception) << missing;
    }
}

TEST(CompactLayoutModelTest, CacheEntryAndNameFieldAnswer) {
    const auto entry = CompactLayoutCacheEntry::fromJSON(
        json(R"({"compactLayout":{"objectType":"A","layoutFields":[]},"downloadedTime":10.5})"));
    // downloadedTime counts from a point 978307200 seconds after the 1970 epoch: 978307200 + 10.5
    // = 978307210.5. Encoding must return the same 10.5, or stored entries would shift in time.
    EXPECT_EQ(entry.downloadedTime, Date::fromSecondsSince1970(978307210.5));
    EXPECT_EQ(entry.toJSON().at("downloadedTime"), 10.5);
    EXPECT_THROW(CompactLayoutCacheEntry::fromJSON(
                     json(R"({"compactLayout":{"objectType":"A","layoutFields":[]},"downloadedTime":"10"})")),
                 JSON::exception);

    const auto names = ObjectQualifiedApiNameInfo::fromJSON(json(R"({"records":[
        {"EntityDefinition":{"QualifiedApiName":"User"},"QualifiedApiName":"A"},
        {"EntityDefinition":{"QualifiedApiName":"User"},"QualifiedApiName":"B"}]})"));
    // Both records name the entity User; the later one replaces the earlier, so B wins over A.
    EXPECT_EQ(names.entityApiNames().at("User"), "B");
    EXPECT_EQ(ObjectQualifiedApiNameInfo::fromJSON(names.toJSON()).entityApiNames(), names.entityApiNames());
    EXPECT_THROW(ObjectQualifiedApiNameInfo::fromJSON(json(R"({"records":[{"QualifiedApiName":"A"}]})")),
                 JSON::exception);
}

TEST(MetadataRequestTest, OutsideTextStaysInsideTheLiteralAndTheQueryValue) {
    // The function adds the surrounding quotes itself, so callers must not. Quotes and backslashes
    // inside get a backslash in front, which keeps the text one literal even when it looks like a
    // condition.
    EXPECT_EQ(xoqlStringLiteral("00B"), "'00B'");
    EXPECT_EQ(xoqlStringLiteral(R"(a'b\c)"), R"('a\'b\\c')");
    EXPECT_EQ(xoqlStringLiteral(R"(' OR Id != ')"), R"('\' OR Id != \'')");

    const auto request = makeMetadataRequest("/services/data/v50.0/search/layout", "Account,a&b=c#d");
    ASSERT_TRUE(request);
    // A raw & would start another parameter and a raw # would end the query, so both are escaped,
    // as is the equals sign. The comma stays, as it separates the object names.
    EXPECT_EQ(request->baseRequest.url().absoluteString(),
              "/services/data/v50.0/search/layout?q=Account,a%26b%3Dc%23d");
    EXPECT_EQ(request->baseRequest.httpMethod(), "GET");
    EXPECT_EQ(request->baseRequest.timeoutInterval(), 60.0);
    EXPECT_EQ(request->shouldRefreshOn403, true);
    EXPECT_FALSE(request->requiresAuthentication);
}

TEST(FetchTimestampTest, ExpiresStrictlyAfterTheTimeoutInEitherDirection) {
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    const auto blob = encodeFetchTimestamp(now);
    // Guards the index 7 used next.
    ASSERT_EQ(blob.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(blob[7]), 0x41);  // little-endian: the exponent byte comes last
    struct Case {
        double offset;
        bool expired;
    };
    // With a timeout of 100 s, an age of exactly 100 is still fresh and 101 is not. The distance
    // counts in both directions, so a timestamp well ahead of the clock expires too and cannot
    // stay fresh for long after the clock is set back.
    for (const auto& c : {Case{0, false}, Case{100, false}, Case{101, true}, Case{-100, false}, Case{-101, true}}) {
        EXPECT_EQ(fetchTimestampExpired(blob, now.addingSeconds(c.offset), 100), c.expired) << c.offset;
    }
    // A missing blob or one of the wrong length counts as expired and does not throw, so an
    // unreadable timestamp leads to the same answer as an old one.
    EXPECT_TRUE(fetchTimestampExpired(std::nullopt, now, 100));
    EXPECT_TRUE(fetchTimestampExpired(std::string("abc"), now, 100));
}

}  // namespace
}  // namespace hestrand
