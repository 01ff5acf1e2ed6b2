/*
 * Opens the offline records page in a driver and compares what it shows with the primed records
 * and sync status put into a shared PrimerViewModel. The tests fill the model through prime() and
 * then show a page node; those that change the model afterwards let the driver settle before
 * reading the page again. shown() reduces a page to one line of text, so a whole screen can be
 * compared as a string. The later tests turn to the cost of the rows: which row objects are kept,
 * which notes are shared and how many records are converted, on the page and in the offline
 * search.
 */
#include "Quintarel/Classes/Presentation/Views/Lists/PackletRecordsList.h"

#include "Kestrimo/UVM/UVMComponents.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Foundation/Error.h"
#include "Quintarel/Classes/Presentation/Utils/PrimedRecordRows.h"
#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"
#include "Quintarel/Classes/Presentation/Views/Lists/QuickActionPageReference.h"
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Quintarel/Classes/Presentation/Views/Status/FullScreenStatusView.h"
#include "Quintarel/Tests/OfflineViewsTestPlatform.h"
#include "Ravensel/BaseComponents/QuorvaneList.h"
#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/RVLSearchList.h"

namespace quintarel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using kestrimo::UVMComponents;
using kestrimo::UVMRegions;
using kestrimo::UVMView;
using platform::foundation::JSON;

// Draws a record row of the template "test/row" as "row <name>".
class RowProvider : public ravensel::RVLViewProvider {
public:
    bool canHandle(const std::string& definition) const override { return definition == "test/row"; }
    dcl::Element getView(const UVMView&, const ravensel::ComponentContext& context) const override {
        // The question mark stands in when the context carries no record or the record has no
        // string for mainField, so a row built without its record shows up in the compared text.
        const auto name = context.record ? context.record->getValueForMappedField("mainField") : std::nullopt;
        return dcl::text("row " + (name && name->stringValue() ? *name->stringValue() : std::string("?")));
    }
};

// Without a type the entityType property is left out altogether rather than set to an empty
// string. An empty list of templates still makes the region "row", only with no components in it.
UVMView pageNode(std::optional<std::string> entityType, std::vector<UVMView> rowTemplates) {
    kestrimo::FreeJSONObject properties;
    if (entityType) properties["entityType"] = *entityType;
    return UVMView("packlet/recordsList", "records", std::move(properties),
                   UVMRegions(UVMComponents("row", std::move(rowTemplates))));
}

UVMView rowTemplate() { return UVMView("test/row", "record", {}, UVMRegions(std::nullopt)); }

ObjectTypeInfo accounts(bool createable) {
    return ObjectTypeInfo{"Account", "none", "5867E8", "Accounts", std::nullopt, createable};
}

// Wraps a foundation error with this description. The description alone decides between the page's
// two problem screens for such errors, as the missingViewAction cases show.
QuintarelError wrapping(const std::string& description) {
    return QuintarelError::other(platform::foundation::makeError(platform::foundation::GenericError(description)));
}

class OfflineRecordsPage : public testing::OfflineViewsTest {
protected:
    OfflineRecordsPage() {
        // By the time a page can find the service in the registry, it has been configured with the
        // api and can draw test/row.
        views->configure(api);
        views->registerProvider(std::make_shared<RowProvider>());
        registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
    }
    // Makes the registry let go of the view service while both still exist: this body runs before
    // the members and the base class are destroyed.
    ~OfflineRecordsPage() override { registry->removeAll(); }

    // The type Account with its progress entry (when `status` is given) and `names` primed.
    void prime(std::optional<PrimingStatus> status, std::vector<std::string> names, std::int64_t done = 4,
               std::int64_t total = 10, bool createable = true) {
        PrimingProgressStatus::Objects objects;
        // No status means no entry at all for the type, which is a different state from an entry
        // that was never primed; the page title then falls back to the type name.
        if (status) {
            objects["Account"] = std::make_shared<PrimingCategoryProgressStatus>("Account", done, total, std::nullopt,
                                                                                 accounts(createable), *status);
        }
        publishProgress(*model, std::move(objects), PrimingStatus::neverPrimed());
        PrimedRecordList records;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Ids are "001" followed by the index without padding: index 1 gives "0011" and index
            // 100 gives "001100", values that later tests compare with.
            records.push_back(PrimedRecordModel{"001" + std::to_string(i), names[i], "", {}});
        }
        PrimedRecords::Records table;
        // With no names the type has no key in the table, rather than an empty list. A new table
        // is published on each call, so no records carry over from the case before.
        if (!names.empty()) table["Account"] = std::move(records);
        model->primedRecords.set(std::make_shared<PrimedRecords>(std::move(table)));
    }

    // A null platformAPI stands for the fixture's api, so a page without any API can't be shown
    // through this helper; the tests that need one construct the page directly.
    dcl::Driver& showPage(UVMView node, std::shared_ptr<tessaline::PlatformAPI> platformAPI = nullptr,
                          dcl::Environment environment = {}) {
        return show(dcl::component<PackletRecordsList>(
                        std::move(node),
                        ravensel::ComponentContext(std::nullopt, nullptr, platformAPI ? platformAPI : api), model),
                    std::move(environment));
    }

    // What the page shows, in words: "list: <texts>", "progress <ring>: <texts>" or "<asset>: <texts>".
    std::string shown() const {
        const std::string texts = driver->text(driver->root());
        // The list is looked for first, because a list page can carry progress text too, as in "4
        // of 10 records downloaded" above the rows, and must not be taken for the progress page.
        if (!driver->findComponents<ravensel::QuorvaneList>().empty()) return "list: " + texts;
        if (auto screens = driver->findComponents<FullScreenStatusView>(); !screens.empty()) {
            return driver->findAll(dcl::ElementKind::image).at(0).element().spec<dcl::ImageSpec>().image.name() + ": " +
                   texts;
        }
        if (!driver->findComponents<CircularProgressBarView>().empty()) {
            char arc[16];
            // The ring is made of two circles: the first shape is the full track, the second the
            // arc, whose trim end is the fraction wanted. Two decimals make it comparable as text.
            std::snprintf(arc, sizeof arc, "%.2f",
                          driver->findAll(dcl::ElementKind::shape).at(1).element().modifier<dcl::Trim>()->to);
            return std::string("progress ") + arc + ": " + texts;
        }
        return "other: " + texts;
    }

    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<PrimerViewModel> model = detachedModel();
};

TEST_F(OfflineRecordsPage, ContentFollowsTheRecordsThenTheTypesStatus) {
    const std::string downloading =
        "downloading: Downloading records... Hang tight! This may take a minute.";
    const std::string generalError = "problem-screen: Uh oh! Something went wrong.";
    struct Case {
        const char* what;
        std::optional<PrimingStatus> status;
        std::vector<std::string> names;
        std::vector<UVMView> rowTemplates;
        std::string shows;
        std::int64_t done = 4, total = 10;
    };
    // The expected arcs fit (done + 1) / (total + 1): 5/11 gives 0.45 for 4 of 10, 1/2 gives 0.50
    // for 0 of 1, and 0 of 0 gives 1/1 with no division by zero. The general screen for
    // "missingViewActions" shows that the description must match in full, not just at its start.
    // Primed records win over the status in these cases, unless there is no row template to draw
    // them with.
    const Case cases[] = {
        {"records during a later sync", PrimingStatus::inProgress(), {"Acme", "Globex"}, {rowTemplate()},
         "list: Search offline records 4 of 10 records downloaded row Acme row Globex"},
        {"records after a failed sync", PrimingStatus::error(QuintarelError::unknown()), {"Acme"}, {rowTemplate()},
         "list: Search offline records Sync Error row Acme"},
        {"records after a completed sync, in stored order", PrimingStatus::completed({}), {"Zed", "Acme"},
         {rowTemplate()}, "list: Search offline records row Zed row Acme"},
        {"records without a progress entry", std::nullopt, {"Acme"}, {rowTemplate()},
         "list: Search offline records row Acme"},
        {"no records after a completed sync", PrimingStatus::completed({}), {}, {rowTemplate()}, downloading},
        {"no records, never primed", PrimingStatus::neverPrimed(), {}, {rowTemplate()}, downloading},
        {"no entry at all", std::nullopt, {}, {rowTemplate()}, downloading},
        {"no records, the view action is missing", PrimingStatus::error(wrapping("missingViewAction")), {},
         {rowTemplate()},
         "problem-screen: No View Quick Action After your Admin configures VWC Quick Actions, you'll see them here."},
        {"no records, another wrapped error", PrimingStatus::error(wrapping("missingViewActions")), {}, {rowTemplate()},
         generalError},
        {"no records, another kind of error", PrimingStatus::error(QuintarelError::offline()), {}, {rowTemplate()},
         generalError},
        {"no records while priming", PrimingStatus::inProgress(), {}, {rowTemplate()},
         "progress 0.45: 4 of 10 records downloaded"},
        {"no records while priming none of none", PrimingStatus::inProgress(), {}, {rowTemplate()},
         "progress 1.00: 0 of 0 records downloaded", 0, 0},
        {"none of one record", PrimingStatus::inProgress(), {}, {rowTemplate()}, "progress 0.50: 0 of 1 record downloaded",
         0, 1},
        {"records but no row template", PrimingStatus::completed({}), {"Acme"}, {}, downloading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prime(c.status, c.names, c.done, c.total);
        showPage(pageNode("Account", c.rowTemplates));
        EXPECT_EQ(shown(), c.shows);
        // The plural label comes with the type's entry; without an entry the type name itself is
        // the title.
        EXPECT_EQ(driver->navigationTitle(), c.status ? "Accounts" : "Account");
        // rfind from position 0 tests for a prefix only. A page that is not a list must contain no
        // record row, even when the type has records, as in the case without a template.
        EXPECT_EQ(driver->findAll("packlet_record_row").size(), shown().rfind("list", 0) == 0 ? c.names.size() : 0u);
    }
}

TEST_F(OfflineRecordsPage, TheProgressPageAndStatusCardsKeepTheirLook) {
    // None of none gives a full ring, which the dump shows as trim(0, 1). The dump also fixes the
    // order of the circles, track before arc, that shown() relies on.
    prime(PrimingStatus::inProgress(), {}, 0, 0);
    showPage(pageNode("Account", {rowTemplate()}));
    EXPECT_EQ(driver->dump(),
              "PackletRecordsList > VStack(center, 16) [packlet_recordsList] title \"Accounts\" inline\n"
              "  VStack frame(maxW inf, maxH inf) bg #F3F2F2\n"
              "    HStack(center, 22) frame(maxW inf, minH36, leading) bg #FFFFFF clip(rr8c)\n"
              "      CircularProgressBarView frame(w16, h16) pad(l22) > ZStack\n"
              "        Circle stroke #DDDBDA 3 opacity 0.3\n"
              "        Circle trim(0, 1) stroke #45C65A 3 rotate -90 anim(linear 0.35)\n"
              "      Text \"0 of 0 records downloaded\" 14 #181818\n"
              "    Spacer\n");

    prime(PrimingStatus::error(QuintarelError::unknown()), {"Acme"});
    showPage(pageNode("Account", {rowTemplate()}));
    const auto syncError = driver->findText("Sync Error");
    EXPECT_EQ(driver->style(syncError).foreground, ui::Color::rgb255(0xBA, 0x05, 0x17));
    EXPECT_EQ(driver->style(syncError).font, ui::Font::system(14, ui::FontWeight::semibold));
}

TEST_F(OfflineRecordsPage, TheCreateButtonNeedsRecordsAndACreatableType) {
    struct Case {
        bool createable;
        std::vector<std::string> names;
        bool button;
    };
    for (const Case& c : {Case{true, {"Acme"}, true}, Case{true, {}, false}, Case{false, {"Acme"}, false}}) {
        SCOPED_TRACE(std::to_string(c.createable) + " " + std::to_string(c.names.size()));
        prime(PrimingStatus::completed({}), c.names, 1, 1, c.createable);
        showPage(pageNode("Account", {rowTemplate()}));
        EXPECT_EQ(driver->toolbarItems().size(), c.button ? 1u : 0u);
    }

    // The loop ended with a type that can't be created, so the model is primed again with
    // createable at its default of true.
    prime(PrimingStatus::completed({}), {"Acme"});
    showPage(pageNode("Account", {rowTemplate()}));
    const auto items = driver->toolbarItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].placement, dcl::ToolbarItem::Placement::navigationBarTrailing);
    EXPECT_EQ(items[0].content.modifier<dcl::AccessibilityLabel>()->label, "Create Record");
    driver->tapToolbarItem("");
    EXPECT_EQ(navigation->pageReferences(),
              (std::vector<JSON>{JSON::parse(
                  R"({"type":"standard__quickAction","attributes":{"actionName":"Account.create"},"state":{"objectApiName":"Account"}})")}));

    const auto withoutNavigation = std::make_shared<tessaline::PlatformAPI>(user(), nullptr, nullptr, nullptr, nullptr,
                                                                            nullptr, nullptr, registry);
    // Called directly on pages that were never shown: without navigation, or without any platform
    // API, creating a record opens nothing, and the one visit counted is the tap above.
    PackletRecordsList(pageNode("Account", {}), ravensel::ComponentContext(std::nullopt, nullptr, withoutNavigation), model)
        .createRecord();
    PackletRecordsList(pageNode("Account", {}), ravensel::ComponentContext(), model).createRecord();
    EXPECT_EQ(navigation->visits().size(), 1u);
}

TEST_F(OfflineRecordsPage, TheQuickActionTextEscapesAnyTypeName) {
    // A quote and a backslash would end or distort a JSON string if the name were pasted in as it
    // stands; parsing the text must give the name back unchanged.
    const auto text = createQuickActionJSON("Odd\"Type\\");
    ASSERT_TRUE(text);
    const auto parsed = JSON::parse(*text);
    EXPECT_EQ(parsed["attributes"]["actionName"], "Odd\"Type\\.create");
    EXPECT_EQ(parsed["state"]["objectApiName"], "Odd\"Type\\");
    // The byte 0xFF can't occur in UTF-8, so the name can't be put into valid JSON and the call
    // gives no text.
    EXPECT_FALSE(createQuickActionJSON("bad \xFF"));
}

TEST_F(OfflineRecordsPage, TheSearchBarOpensTheTypesOfflineSearch) {
    prime(PrimingStatus::completed({}), {"Acme"});
    kestrimo::FreeJSONObject fromDocument{{"entityType", "Account"}, {"pageRef", "kept"}, {"searchHint", "$hint"}};
    UVMView node("packlet/recordsList", "records", fromDocument, UVMRegions(UVMComponents("row", {rowTemplate()})));

    // The constructor already rewrites the node it keeps. Its member `model` is that node, not the
    // fixture's primer model of the same name. With an API, pageRef becomes the search page for
    // the node's entityType, and the hint gets its fixed text in place of $hint.
    const PackletRecordsList withAPI(node, ravensel::ComponentContext(std::nullopt, nullptr, api), model);
    EXPECT_EQ(*withAPI.model.properties.at("searchHint").stringValue(), "Search offline records");
    EXPECT_EQ(JSON::parse(*withAPI.model.properties.at("pageRef").stringValue()),
              JSON::parse(R"({"type":"native__packletSearch","attributes":{"objectType":"Account"},"state":{}})"));
    const PackletRecordsList withoutAPI(node, ravensel::ComponentContext(), model);
    EXPECT_EQ(*withoutAPI.model.properties.at("pageRef").stringValue(), "kept");

    showPage(node);
    driver->tap(driver->find("search_field"));
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0]["type"], "native__packletSearch");
}

TEST_F(OfflineRecordsPage, ANodeWithoutEntityTypeIsAnUntitledDownloadingPage) {
    // Account has records here, but a page that names no type can't look them up, so it shows what
    // a page without records shows.
    prime(PrimingStatus::completed({}), {"Acme"});
    showPage(pageNode(std::nullopt, {rowTemplate()}));
    EXPECT_EQ(shown(), "downloading: Downloading records... Hang tight! This may take a minute.");
    EXPECT_EQ(driver->navigationTitle(), "");
    EXPECT_TRUE(driver->toolbarItems().empty());
}

TEST_F(OfflineRecordsPage, ThePageFollowsPrimingAsItRuns) {
    // 0 of 2 fits the same fraction as above, (0 + 1) / (2 + 1), shown as 0.33.
    prime(PrimingStatus::inProgress(), {}, 0, 2);
    showPage(pageNode("Account", {rowTemplate()}));
    EXPECT_EQ(shown(), "progress 0.33: 0 of 2 records downloaded");

    // A pointer to the entry the model holds, not a copy, so the set calls below change what the
    // shown page reads.
    auto entry = model->progressStatus.get()->objects.get().at("Account");
    entry->recordsCompleted.set(2);
    entry->primingStatus.set(PrimingStatus::completed({}));
    model->primedRecords.set(std::make_shared<PrimedRecords>(
        PrimedRecords::Records{{"Account", {PrimedRecordModel{"001", "Acme", "", {}}, PrimedRecordModel{"002", "Bolt", "", {}}}}}));
    driver->settle();
    EXPECT_EQ(shown(), "list: Search offline records row Acme row Bolt");
    EXPECT_EQ(driver->toolbarItems().size(), 1u);
}

// The primer changes its table in place and then publishes the same table again; a sync may also publish
// a new one. Whichever way, the page shows exactly the records as they stand.
TEST_F(OfflineRecordsPage, TheRowsFollowEveryChangeOfThePrimedRecords) {
    using Change = std::function<void(PrimedRecords::Records&)>;
    struct Case {
        const char* what;
        // True changes the published table itself and publishes the same pointer again; false
        // publishes a changed copy.
        bool inPlace;
        Change change;
        std::string shows;
    };
    auto note = [](const char* id, const char* name) { return PrimedRecordModel{id, name, "", {}}; };
    const Case cases[] = {
        {"unchanged", true, [](PrimedRecords::Records&) {}, "list: Search offline records row Acme row Bolt"},
        {"a record renamed", true, [](PrimedRecords::Records& t) { t["Account"][0].name = "Acme Ltd"; },
         "list: Search offline records row Acme Ltd row Bolt"},
        {"a record's date only", true,
         [](PrimedRecords::Records& t) {
             // The drawn rows don't include the date, so the text stays the same; the rows object
             // is still expected to be a new one, since the note differs.
             t["Account"][1].lastModifiedDate = platform::foundation::Date::fromSecondsSince1970(5);
         },
         "list: Search offline records row Acme row Bolt"},
        {"a record added", true, [&](PrimedRecords::Records& t) { t["Account"].push_back(note("003", "Cole")); },
         "list: Search offline records row Acme row Bolt row Cole"},
        {"a record removed", true, [](PrimedRecords::Records& t) { t["Account"].pop_front(); },
         "list: Search offline records row Bolt"},
        {"the order changed", true, [](PrimedRecords::Records& t) { std::swap(t["Account"][0], t["Account"][1]); },
         "list: Search offline records row Bolt row Acme"},
        {"another type's records only", true, [&](PrimedRecords::Records& t) { t["Contact"] = {note("003", "Cole")}; },
         "list: Search offline records row Acme row Bolt"},
        {"the type's records gone", true, [](PrimedRecords::Records& t) { t.erase("Account"); },
         "downloading: Downloading records... Hang tight! This may take a minute."},
        {"a new table", false, [&](PrimedRecords::Records& t) { t["Account"] = {note("009", "Dune")}; },
         "list: Search offline records row Dune"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Primed anew for each case, because changes made in place would otherwise show up in the
        // next one.
        prime(PrimingStatus::completed({}), {"Acme", "Bolt"});
        showPage(pageNode("Account", {rowTemplate()}));
        ASSERT_EQ(shown(), "list: Search offline records row Acme row Bolt");
        const auto before = model->primedRecordRows("Account");
        const auto primed = model->primedRecords.get();
        if (c.inPlace) {
            primed->records.modify(c.change);
            // The pointer set is the one already there, so a page comparing only pointers would
            // miss the change.
            model->primedRecords.set(primed);
        } else {
            auto table = primed->records.get();
            c.change(table);
            model->primedRecords.set(std::make_shared<PrimedRecords>(std::move(table)));
        }
        driver->settle();
        EXPECT_EQ(shown(), c.shows);
        const auto after = model->primedRecordRows("Account");
        // The rows are made again exactly when the type's records changed.
        const bool same = std::string(c.what) == "unchanged" || std::string(c.what) == "another type's records only";
        EXPECT_EQ(after == before, same);
    }
}

// Rows are given again only while they show the type's records with its present information; the records
// they show are converted as the rows are asked for.
TEST_F(OfflineRecordsPage, TheTypesRowsAreKeptOnlyWhileNothingChanged) {
    prime(PrimingStatus::completed({}), {"Acme", "Bolt"});
    const auto rows = model->primedRecordRows("Account");
    ASSERT_EQ(rows->size(), 2u);
    // The size is known from the notes without converting a single record.
    EXPECT_EQ(rows->convertedCount(), 0u);
    EXPECT_EQ(rows->at(1).recordId(), "0011");
    EXPECT_EQ(rows->at(1).objectType(), "Account");
    EXPECT_EQ(rows->at(1).iconColor(), "5867E8");
    // Three reads of row 1 made one conversion, and row 0 none: a converted record is kept and
    // given out again, at the same address.
    EXPECT_EQ(rows->convertedCount(), 1u);
    EXPECT_EQ(&rows->at(1), &rows->at(1));
    EXPECT_EQ(model->primedRecordRows("Account"), rows);
    EXPECT_EQ(model->primedRecordRows("Contact")->size(), 0u);

    // Another icon colour for the type: the same notes, other records.
    auto entry = model->progressStatus.get()->objects.get().at("Account");
    auto info = *entry->objectInfo.get();
    info.color = "112233";
    entry->objectInfo.set(info);
    const auto recoloured = model->primedRecordRows("Account");
    EXPECT_NE(recoloured, rows);
    EXPECT_EQ(recoloured->at(1).iconColor(), "112233");
    // Rows already handed out keep the colour they were made with.
    EXPECT_EQ(rows->at(1).iconColor(), "5867E8");

    // A subtitle changed in place, not yet published.
    model->primedRecords.get()->records.modify([](PrimedRecords::Records& t) { t["Account"][0].subtitle = "Oslo"; });
    // The rows are checked against the table as it stands at the call, so a change is noticed even
    // before it is published.
    const auto changed = model->primedRecordRows("Account");
    EXPECT_NE(changed, recoloured);
    EXPECT_EQ(*changed->at(0).getValueForMappedField("subField1")->stringValue(), "Oslo");
}

// The page's rows read the primer's own list of the type's notes: a page opened twice copies no note, and
// the rows a page holds keep the notes they were made from while the primer changes the type's list.
TEST_F(OfflineRecordsPage, APageOpenedTwiceCopiesNoNote) {
    prime(PrimingStatus::completed({}), {"Acme", "Bolt"});
    const auto tableNote = [&] {
        return model->primedRecords.get()->records.read(
            [](const PrimedRecords::Records& table) { return &table.at("Account").get()[1]; });
    };
    for (int opened = 1; opened <= 2; ++opened) {
        showPage(pageNode("Account", {rowTemplate()}));
        ASSERT_EQ(shown(), "list: Search offline records row Acme row Bolt");
        // Equal addresses prove that the rows read the list itself; equal names would also hold
        // for a copy.
        EXPECT_EQ(&model->primedRecordRows("Account")->note(1), tableNote()) << "opened " << opened;
    }
    const auto rows = model->primedRecordRows("Account");
    // Writing while `rows` still holds the list gives the table a list of its own, so Bolt stays
    // in the rows held and Cole is seen only by rows asked for afterwards.
    model->primedRecords.get()->records.modify([](PrimedRecords::Records& table) { table["Account"][1].name = "Cole"; });
    EXPECT_EQ(rows->note(1).name, "Bolt") << "the rows held keep their notes";
    EXPECT_NE(&rows->note(1), tableNote());
    EXPECT_EQ(model->primedRecordRows("Account")->note(1).name, "Cole");
}

// A list shows a window of its rows: only the records of the rows it builds are converted, and scrolling
// converts those that come into the window, in the primed order.
TEST_F(OfflineRecordsPage, OnlyTheRecordsOfBuiltRowsAreConverted) {
    constexpr std::size_t kRecords = 300;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kRecords; ++i) names.push_back("Account " + std::to_string(i));
    prime(PrimingStatus::completed({}), names);
    dcl::Environment phone;
    // A phone-sized viewport bounds what the list builds; 300 rows are far more than fit.
    phone.viewport = ui::Size{390, 844};
    showPage(pageNode("Account", {rowTemplate()}), nullptr, phone);

    const auto rows = model->primedRecordRows("Account");
    const auto built = driver->findAll("packlet_record_row").size();
    ASSERT_GT(built, 0u);
    ASSERT_LT(built, kRecords);
    EXPECT_EQ(rows->convertedCount(), built);
    EXPECT_EQ(driver->text(driver->findAll("packlet_record_row").front()), "row Account 0");

    // To the end at once: the rows in between are never built, so never converted.
    driver->scroll(driver->findAll("packlet_record_row").front(), 1e6);
    // The same rows object must survive the scroll, or the count below would not include the
    // conversions made before it.
    EXPECT_EQ(model->primedRecordRows("Account"), rows);
    EXPECT_EQ(rows->convertedCount(), built + driver->findAll("packlet_record_row").size());
    const auto shownRows = driver->findAll("packlet_record_row");
    EXPECT_EQ(driver->text(shownRows.back()), "row Account 299");
    // The rows now built are the unbroken end of the list: if 12 were built, the first would be
    // Account 288.
    EXPECT_EQ(driver->text(shownRows.front()), "row Account " + std::to_string(kRecords - shownRows.size()));
}

// The offline search matches the primed notes and converts only the records of the result rows the list
// builds; rows scrolled into view show their records, and every match is counted.
TEST_F(OfflineRecordsPage, TheSearchConvertsOnlyTheResultRowsItBuilds) {
    constexpr std::size_t kRecords = 300;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kRecords; ++i) names.push_back("Account " + std::to_string(i));
    prime(PrimingStatus::completed({}), names);
    const UVMView node("packlet/searchList", "search", {{"size", 1000}}, UVMRegions(UVMComponents("row", {rowTemplate()})));
    const ravensel::ComponentContext context(std::nullopt, nullptr, api);
    const auto search = std::make_shared<PackletSearchListViewModel>(node, context, model);
    // Searched before the list shows, so that no earlier keystroke's rows are built: "Account 1", "Account 10"
    // to "Account 19", "Account 100" to "Account 199".
    search->setSearchTerm("account 1");
    search->updateResults();
    dcl::Environment phone;
    phone.viewport = ui::Size{390, 844};
    show(dcl::component<ravensel::RVLSearchList>(node, context, search), phone);

    const auto rows = model->primedRecordRows("Account");
    // Result rows are found by the text RowProvider draws; the prefix keeps out the other texts on
    // the screen.
    const auto shownRows = [&] {
        std::vector<dcl::ElementHandle> found;
        for (const auto& text : driver->findAll(dcl::ElementKind::text)) {
            if (driver->text(text).rfind("row ", 0) == 0) found.push_back(text);
        }
        return found;
    };
    const auto built = shownRows().size();
    ASSERT_GT(built, 0u);
    // 111 is 1 + 10 + 100, the sizes of the three groups of matching names.
    ASSERT_LT(built, 111u);
    EXPECT_EQ(search->recordRows()->size(), 111u);
    EXPECT_EQ(search->searchState(), ravensel::SearchState::searchResults);
    // These are the model's rows for the whole type, so the search must convert through them
    // rather than make records of its own.
    EXPECT_EQ(rows->convertedCount(), built);
    EXPECT_EQ(driver->text(shownRows().front()), "row Account 1");
    EXPECT_EQ(driver->text(shownRows().at(1)), "row Account 10");

    driver->scroll(shownRows().front(), 1e6);
    EXPECT_EQ(driver->text(shownRows().back()), "row Account 199");
    // The first and last windows share no row, so their sizes add up; the matches in between stay
    // unconverted.
    EXPECT_EQ(rows->convertedCount(), built + shownRows().size());

    // Every match is still a result, in primed order.
    const auto all = search->records();
    ASSERT_EQ(all.size(), 111u);
    // Index 0 is Account 1 and indexes 1 to 10 are Account 10 to 19, so index 11 is Account 100,
    // whose id is "001" followed by "100".
    EXPECT_EQ(all.at(11).recordId(), "001100");
    EXPECT_EQ(all.back().recordId(), "001199");
}

}  // namespace
}  // namespace quintarel
