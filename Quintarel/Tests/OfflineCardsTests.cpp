/*
 * Shows the two offline cards through a view driver and compares their texts, layout dumps and
 * navigation with what the model holds. Tests publish progress, connection and update text into a
 * detached model, then either show a card or let a shown one settle and read it again. The tables
 * cover single states, while the other tests change a model under a live card or replace the
 * translations. The fixture pins the locale, since counts and plurals are formatted for it. After
 * changing a model under a shown card, call `settle` before reading the card.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusCard.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletSummaryCard.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Quintarel/Tests/OfflineViewsTestPlatform.h"
#include "Quintarel/Tests/TemporaryBundles.h"

namespace quintarel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::JSON;

// `done` and `total` are record counts for one type; the two optional values in between stay unset
// because no case here uses them.
std::shared_ptr<PrimingCategoryProgressStatus> entry(const std::string& type, std::int64_t done, std::int64_t total,
                                                     PrimingStatus status) {
    return std::make_shared<PrimingCategoryProgressStatus>(type, done, total, std::nullopt, std::nullopt,
                                                           std::move(status));
}

class OfflineCards : public testing::OfflineViewsTest {
protected:
    // `locale_` is initialised before the body runs, so it holds the former locale and the
    // destructor can put it back for later tests. The texts expected below, such as "1.5M", hold
    // for en_US.
    OfflineCards() : locale_(platform::foundation::currentLocale()) { platform::foundation::setCurrentLocale("en_US"); }
    ~OfflineCards() override { platform::foundation::setCurrentLocale(locale_); }

    std::string textOf(std::string_view identifier) const {
        auto found = driver->findIfAny(identifier);
        return found ? driver->text(*found) : "<none>";
    }

private:
    std::string locale_;
};

TEST_F(OfflineCards, TheStatusCardShowsTheConnectionOnlyAfterASyncEnded) {
    struct Case {
        const char* what;
        PrimingStatus overall;
        QuintarelStatus connection;
        std::string lastUpdate;
        std::string card;  // "<none>" when nothing is shown
        bool labelled;     // the online row's identifiers
    };
    // A failed sync counts as ended, just like a completed one, so it shows the connection. In
    // progress and never synced hide the card whatever the connection is. Without an update text
    // the separator goes too, leaving "Online" alone.
    const Case cases[] = {
        {"in progress, online", PrimingStatus::inProgress(), QuintarelStatus::online, "Last synced now", "<none>", false},
        {"in progress, offline", PrimingStatus::inProgress(), QuintarelStatus::offline, "Last synced now", "<none>", false},
        {"never synced", PrimingStatus::neverPrimed(), QuintarelStatus::online, "", "<none>", false},
        {"failed, online", PrimingStatus::error(QuintarelError::unknown()), QuintarelStatus::online, "Last synced now",
         "Online \xC2\xB7 Last synced now", true},
        {"completed, online, no text", PrimingStatus::completed({}), QuintarelStatus::online, "", "Online", true},
        {"completed, offline", PrimingStatus::completed({}), QuintarelStatus::offline, "Last synced now",
         "Offline \xC2\xB7 Last synced now", false},
        {"completed, offline, no text", PrimingStatus::completed({}), QuintarelStatus::offline, "", "Offline", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case keeps the status of the previous row out of this one.
        auto model = detachedModel();
        publishProgress(*model, {}, c.overall);
        setConnection(*model, c.connection);
        model->lastUpdatedAt.set(c.lastUpdate);
        show(dcl::component<PackletStatusCard>(model));
        EXPECT_EQ(textOf("packlet_status"), c.card);
        // The online row alone carries these identifiers. The offline row is checked by its text,
        // and its two lookups must find nothing.
        EXPECT_EQ(driver->findIfAny("connection_status").has_value(), c.labelled);
        EXPECT_EQ(driver->findIfAny("last_updated_text").has_value(), c.labelled && !c.lastUpdate.empty());
    }
}

TEST_F(OfflineCards, TheStatusCardFollowsTheModelAndDrawsEachRowInItsColours) {
    auto model = detachedModel();
    // Shown before any sync: the component is mounted but draws nothing. It is not shown again
    // below, so what appears later comes from following the model.
    show(dcl::component<PackletStatusCard>(model));
    EXPECT_EQ(textOf("packlet_status"), "<none>");
    publishProgress(*model, {}, PrimingStatus::completed({}));
    model->lastUpdatedAt.set("Last synced 9:41");
    driver->settle();
    EXPECT_EQ(driver->dump(),
              "PackletStatusCard > PackletCardView [packlet_status] a11y(combine) > VStack(leading, 0)\n"
              "  PackletStatusOnlineView pad(v2) pad(h16) frame(maxW inf, leading) bg #FFFFFF clip(rr8c) > HStack(center, 12)\n"
              "    Image \"online-icon\" resizable fit frame(w20, h20) frame(w32, h32)\n"
              "    HStack(center, 4) #04844B\n"
              "      Text [connection_status] \"Online\" 14 semibold pad(l4)\n"
              "      Text \"\xC2\xB7\" 14 a11y(hidden)\n"
              "      Text [last_updated_text] \"Last synced 9:41\" 14\n");
    // Hidden from accessibility, though the card's combined text read through `textOf` still
    // contains the separator.
    EXPECT_TRUE(driver->accessibility(driver->findText("\xC2\xB7")).hidden);

    // The same mounted card swaps its row. The offline one differs in icon and colour, adds a
    // vertical stack and has no identifiers on its texts.
    setConnection(*model, QuintarelStatus::offline);
    driver->settle();
    EXPECT_EQ(driver->dump(),
              "PackletStatusCard > PackletCardView [packlet_status] a11y(combine) > VStack(leading, 0)\n"
              "  PackletStatusCardOfflineView pad(v2) pad(h16) frame(maxW inf, leading) bg #FFFFFF clip(rr8c) > HStack(center, 12)\n"
              "    Image \"offline-icon\" resizable fit frame(w20, h20) frame(w32, h32)\n"
              "    VStack(leading)\n"
              "      HStack(center, 4) #080707\n"
              "        Text \"Offline\" 14 semibold pad(l4)\n"
              "        Text \"\xC2\xB7\" 14\n"
              "        Text \"Last synced 9:41\" 14\n");
}

TEST_F(OfflineCards, TheSummaryCardSumsUpEveryTypesEntry) {
    using Objects = PrimingProgressStatus::Objects;
    // The literal is split because a hex escape takes as many hex digits as follow, and the "D" of
    // "Downloading" is one. Joined, it would become part of the escape.
    const std::string downloading = " \xE2\x80\xA2\xC2\xA0" "Downloading";
    const std::string errors = " \xE2\x80\xA2 Download errors";
    const auto failed = PrimingStatus::error(QuintarelError::unknown());
    struct Case {
        const char* what;
        Objects objects;
        std::string counts;
        std::string indicator;  // "ring P", "error-icon" or ""
    };
    // Counts add up totals, not completed records, whatever a type's status: 3 + 996 gives 999,
    // and 4 + 996 gives 1000, shown as 1K. The ring values fit (done + 1) / (total + 1) over all
    // types: 5 of 10 gives 6 / 11 = 0.545, and 1 of 6 gives 2 / 7 = 0.286. One type in progress is
    // enough for the ring and hides another type's error.
    const Case cases[] = {
        {"never synced", {}, "0 Objects \xE2\x80\xA2 0 Records", ""},
        {"one of each", {{"Account", entry("Account", 1, 1, PrimingStatus::completed({}))}},
         "1 Object \xE2\x80\xA2 1 Record", ""},
        {"in progress beside an empty type",
         {{"Account", entry("Account", 5, 10, PrimingStatus::inProgress())},
          {"Contact", entry("Contact", 0, 0, PrimingStatus::completed({}))}},
         "2 Objects \xE2\x80\xA2 10 Records" + downloading, "ring 0.545"},
        {"downloading wins over errors",
         {{"Account", entry("Account", 0, 4, PrimingStatus::inProgress())}, {"Contact", entry("Contact", 1, 2, failed)}},
         "2 Objects \xE2\x80\xA2 6 Records" + downloading, "ring 0.286"},
        {"only errors", {{"Account", entry("Account", 1, 2, failed)}}, "1 Object \xE2\x80\xA2 2 Records" + errors,
         "error-icon"},
        {"completed and never primed, the latter still counted",
         {{"Account", entry("Account", 3, 3, PrimingStatus::completed({}))},
          {"Lead", entry("Lead", 0, 996, PrimingStatus::neverPrimed())}},
         "2 Objects \xE2\x80\xA2 999 Records", ""},
        {"a thousand records are compact",
         {{"Account", entry("Account", 4, 4, PrimingStatus::completed({}))},
          {"Lead", entry("Lead", 0, 996, PrimingStatus::neverPrimed())}},
         "2 Objects \xE2\x80\xA2 1K Records", ""},
        {"larger totals", {{"Account", entry("Account", 0, 1'540'000, PrimingStatus::completed({}))}},
         "1 Object \xE2\x80\xA2 1.5M Records", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = detachedModel();
        // The overall status stays never primed in each case, so the suffix and indicator must
        // come from the entries themselves.
        publishProgress(*model, c.objects, PrimingStatus::neverPrimed());
        show(dcl::component<PackletSummaryCard>(model, api));
        EXPECT_EQ(textOf("packlet_summary_title"), "My Offline Records");
        EXPECT_EQ(textOf("packlet_summary_text"), c.counts);
        std::string indicator;
        if (auto ring = driver->findIfAny("packlet_summary_progress_ring")) {
            char arc[16];
            // The second shape drawn is the one with the trim, whose end is the visible share of
            // the ring. Three decimals make it comparable as text.
            std::snprintf(arc, sizeof arc, "%.3f",
                          driver->findAll(dcl::ElementKind::shape).at(1).element().modifier<dcl::Trim>()->to);
            indicator = std::string("ring ") + arc;
        } else {
            for (const auto& image : driver->findAll(dcl::ElementKind::image)) {
                // Other images may be on the card, so the error icon is picked out by name.
                if (image.element().spec<dcl::ImageSpec>().image.name() == "error-icon") indicator = "error-icon";
            }
        }
        EXPECT_EQ(indicator, c.indicator);
        EXPECT_TRUE(driver->findIfAny("packlet_summary_drill_in"));
    }
}

TEST_F(OfflineCards, TheSummaryCardFollowsASyncAndItsTapOpensTheOfflineHome) {
    auto model = detachedModel();
    show(dcl::component<PackletSummaryCard>(model, api));
    // Kept in a variable because the same entry object is changed further down, after it has been
    // published.
    auto account = entry("Account", 0, 10, PrimingStatus::inProgress());
    publishProgress(*model, {{"Account", account}}, PrimingStatus::inProgress());
    driver->settle();
    EXPECT_EQ(textOf("packlet_summary_text"), "1 Object \xE2\x80\xA2 10 Records \xE2\x80\xA2\xC2\xA0" "Downloading");
    account->recordsCompleted.set(10);
    account->primingStatus.set(PrimingStatus::completed({}));
    // The entry was changed in place and the map still holds the same pointer, so the map is set
    // to its own value to publish the change.
    model->progressStatus.set(model->progressStatus.get());
    driver->settle();
    EXPECT_EQ(textOf("packlet_summary_text"), "1 Object \xE2\x80\xA2 10 Records");
    EXPECT_FALSE(driver->findIfAny("packlet_summary_progress_ring"));

    const auto card = driver->find("packlet_summary");
    EXPECT_EQ(driver->accessibility(card).traits, ui::AccessibilityTraits::button);
    driver->tap(card);
    // One tap gives exactly one page reference, with empty attributes and state.
    EXPECT_EQ(navigation->pageReferences(),
              (std::vector<JSON>{JSON::parse(R"({"type":"native__packletHome","attributes":{},"state":{}})")}));

    // Without a platform API navigating does nothing; the visit count stays at the one from the
    // tap.
    PackletSummaryCard(model, nullptr).navigateToQuintarel();
    EXPECT_EQ(navigation->visits().size(), 1u);
}

TEST_F(OfflineCards, TheApplicationsTranslationsReplaceTheCardsTextsAndPattern) {
    testing::TemporaryBundles bundles;
    // The application's bundle reorders the pattern: argument 1 is the object count, 2 the record
    // count and 3 the suffix. A value that is just "$" and its own key counts as untranslated, so
    // the lookup goes on to the next bundle.
    testing::TemporaryBundles::write(bundles.mainFolder() / "Localizable.strings.json", R"({
        "%@ \u2022 %@%@": "%2$@ in %1$@%3$@",
        "MY_OFFLINE_RECORDS_TITLE": "Offline set",
        "ONLINE_CONNECTION_STATUS": "$ONLINE_CONNECTION_STATUS",
        "\u00B7": "|"})");
    // Quintarel's own bundle supplies what the application leaves open, here the plural forms and
    // the online text.
    testing::TemporaryBundles::write(bundles.ownFolder() / "Localizable.strings.json", R"({
        "Object_Numbers.other": "%d types",
        "Record_Numbers.other": "%d items",
        "ONLINE_CONNECTION_STATUS": "Reachable"})");
    auto model = detachedModel();
    // The empty "Contact" still counts as a type but adds no records, hence 3 items in 2 types.
    // The suffix is empty as nothing is running or failed.
    publishProgress(*model,
                    {{"Account", entry("Account", 3, 3, PrimingStatus::completed({}))},
                     {"Contact", entry("Contact", 0, 0, PrimingStatus::completed({}))}},
                    PrimingStatus::completed({}));
    model->lastUpdatedAt.set("today");
    show(dcl::vstack({}, dcl::component<PackletSummaryCard>(model, api), dcl::component<PackletStatusCard>(model)));
    EXPECT_EQ(textOf("packlet_summary_title"), "Offline set");
    EXPECT_EQ(textOf("packlet_summary_text"), "3 items in 2 types");
    // "Reachable" comes from the own bundle and the "|" from the application's, so the fallback
    // works key by key.
    EXPECT_EQ(textOf("packlet_status"), "Reachable | today");
}

}  // namespace
}  // namespace quintarel
