/*
 * Tests the list of object rows: their order and separators, the placeholder without types, and
 * the sync button in the toolbar. Most tests use a detached view model, publish progress or a
 * connection state into it, and read the rows and toolbar items back through the driver. The last
 * test connects the model to a real primer and counts the syncs that its button starts.
 */
#include "Quintarel/Classes/Presentation/Views/Lists/PackletObjectsList.h"

#include "Pellimore/Services/BrandingService/BrandingProviding.h"
#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Pellimore/Services/BrandingService/QuorvaneBarButtonStyle.h"
#include "Platform/Declarative/Modifiers.h"
#include "Quintarel/Classes/Presentation/Views/Rows/PackletObjectRow.h"
#include "Quintarel/Tests/OfflineViewsTestPlatform.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"

namespace quintarel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

// The label is the type followed by " plural", so the text of a row tells which type it stands
// for. With 0 of 3 records done the row shows a spinner, which keeps ring shapes out of the shape
// searches below.
std::shared_ptr<PrimingCategoryProgressStatus> entry(const std::string& type) {
    return std::make_shared<PrimingCategoryProgressStatus>(
        type, 0, 3, std::nullopt, ObjectTypeInfo{type, "none", "112233", type + " plural", std::nullopt, false},
        PrimingStatus::inProgress());
}

// Each status is stored under its type, so a type listed twice keeps one entry, the later one.
PrimingProgressStatus::Objects objectsOf(const std::vector<std::string>& types) {
    PrimingProgressStatus::Objects objects;
    for (const auto& type : types) objects[type] = entry(type);
    return objects;
}

// A branding without bar-button colours: the style draws the icon it is given in its default colours.
class PlainBranding : public pellimore::BrandingProviding {
public:
    void applyBranding(std::any) override {}
    std::shared_ptr<const pellimore::BarButtonStyling> barButtonStyling() override { return nullptr; }
};

class OfflineObjectsList : public testing::OfflineViewsTest {
protected:
    // The branding service is registered in the constructor, so it is in place before a test shows
    // its list.
    OfflineObjectsList() {
        registry->add(pellimore::BrandingService::serviceIdentifier(),
                      std::make_shared<pellimore::BrandingService>(std::make_shared<PlainBranding>()));
    }
    // Runs before the base fixture is destroyed, so the registry and the other members are still
    // there while the services are dropped.
    ~OfflineObjectsList() override { registry->removeAll(); }

    dcl::Driver& showList(const std::shared_ptr<PrimerViewModel>& model) {
        return show(dcl::component<PackletObjectsList>(model, ravensel::ComponentContext(std::nullopt, nullptr, api)));
    }

    // The labels of the rows from top to bottom, each followed by "|" when a separator is under it.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (const auto& row : driver->findAll("packlet_object_row")) {
            // A row with a separator has two children, the row and the line under it; the last row
            // has no line. The label is searched within this row only, as all rows use the same
            // identifier.
            const auto parts = row.children();
            shown.push_back(driver->text(driver->within(row, "packlet_object_row_label/title").at(0)) +
                            (parts.size() == 2 ? "|" : ""));
        }
        return shown;
    }

    // The sync button's style; it shares ownership with the tree, so it outlives the items read here.
    std::shared_ptr<const pellimore::QuorvaneBarButtonStyle> syncStyle() const {
        const auto items = driver->toolbarItems();
        // This is an EXPECT because an ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(items.size(), 1u);
        const auto* style = items.at(0).content.modifier<dcl::ButtonStyleChoice>();
        return std::dynamic_pointer_cast<const pellimore::QuorvaneBarButtonStyle>(style->custom);
    }
    bool syncDisabled() const {
        const auto items = driver->toolbarItems();  // the modifier lives in these items
        // A button without the modifier counts as enabled.
        const auto* disabled = items.at(0).content.modifier<dcl::Disabled>();
        return disabled != nullptr && disabled->isDisabled;
    }
};

TEST_F(OfflineObjectsList, RowsFollowCodePointOrderWithSeparatorsUnderAllButTheLast) {
    auto model = detachedModel();
    showList(model);
    // The types are given out of order on purpose. Code point order puts capitals before small
    // letters, so "Zeta" comes before "account", and \xC3\x84, the UTF-8 form of U+00C4, comes
    // after all ASCII letters.
    publishProgress(*model, objectsOf({"account", "Contact", "Account", "Zeta", "\xC3\x84rzte", "alpha"}),
                    PrimingStatus::inProgress());
    driver->settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Account plural|", "Contact plural|", "Zeta plural|",
                                                "account plural|", "alpha plural|", "\xC3\x84rzte plural"}));
    const auto separator = driver->findAll(dcl::ElementKind::shape).back();
    EXPECT_EQ(separator.element().modifier<dcl::ZIndex>()->value, 1);
    EXPECT_EQ(separator.element().modifier<dcl::Fill>()->color, ui::Color::rgb255(0xDD, 0xDB, 0xDA));

    auto progress = model->progressStatus.get();
    // Changes the map inside the progress object already published, so the list has to react to
    // that object and not only to a new one in the model. "Beta" must land between "Account" and
    // "Contact".
    progress->objects.modify([](auto& objects) { objects["Beta"] = entry("Beta"); });
    driver->settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Account plural|", "Beta plural|", "Contact plural|", "Zeta plural|",
                                                "account plural|", "alpha plural|", "\xC3\x84rzte plural"}));
    EXPECT_EQ(driver->findComponents<PackletObjectRow>().size(), 7u);

    // This replaces the whole progress object. The one row left is also the last, so it has no
    // separator.
    publishProgress(*model, objectsOf({"Account"}), PrimingStatus::inProgress());
    driver->settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Account plural"}));
}

TEST_F(OfflineObjectsList, WithoutTypesItShowsTheThreeRowPlaceholderAndStillItsButton) {
    auto model = detachedModel();
    // No progress is published before the list is shown, so one stencil takes the place of the
    // rows, while the list keeps its identifier and its toolbar button.
    showList(model);
    const auto stencils = driver->findComponents<ravensel::QuorvaneListStencil>();
    ASSERT_EQ(stencils.size(), 1u);
    EXPECT_TRUE(driver->findAll("packlet_object_row").empty());
    EXPECT_EQ(driver->toolbarItems().size(), 1u);
    EXPECT_EQ(driver->accessibility(driver->find("packlet_objectsList")).identifier, "packlet_objectsList");
    EXPECT_EQ(driver->toolbarItems().at(0).placement, dcl::ToolbarItem::Placement::navigationBarTrailing);
}

// Either reason is enough to disable the button: a running sync disables it online, and being
// offline disables it whatever the status. A failed sync does not, so the user can try again.
TEST_F(OfflineObjectsList, TheRefreshButtonIsDisabledWhileASyncRunsOrTheDeviceIsOffline) {
    struct Case {
        PrimingStatus overall;
        QuintarelStatus connection;
        bool disabled;
    };
    const Case cases[] = {
        {PrimingStatus::inProgress(), QuintarelStatus::online, true},
        {PrimingStatus::completed({}), QuintarelStatus::offline, true},
        {PrimingStatus::neverPrimed(), QuintarelStatus::offline, true},
        {PrimingStatus::error(QuintarelError::unknown()), QuintarelStatus::online, false},
        {PrimingStatus::completed({}), QuintarelStatus::online, false},
        {PrimingStatus::neverPrimed(), QuintarelStatus::online, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.overall.kind())) + " " + std::string(rawValue(c.connection)));
        auto model = detachedModel();
        // Progress and connection are set before the list is shown, so each case checks the button
        // as first built.
        publishProgress(*model, objectsOf({"Account"}), c.overall);
        setConnection(*model, c.connection);
        showList(model);
        EXPECT_EQ(syncDisabled(), c.disabled);
        const auto image =
            std::get<pellimore::BrandedBarButtonImage::SyncIcon>(syncStyle()->brandedBarButtonImage().kind);
        // The icon has a disabled flag of its own, which must agree with the button's, or an
        // inactive button would look active.
        EXPECT_EQ(image.disabled, c.disabled);
        EXPECT_EQ(image.imageName, "icon_sync");
    }
}

TEST_F(OfflineObjectsList, EachPressAsksThePrimerForOneSyncAndPressesWhileDisabledAskNothing) {
    auto cache = std::make_shared<testsupport::InMemoryCache>();
    auto instrumentation = std::make_shared<testsupport::RecordingInstrumentation>();
    auto primer = QuintarelPrimer::make(std::make_shared<platform::foundation::ManualClock>());
    // The primer gets a cache, instrumentation and a logger but no network or service registry, so
    // its syncs end in Error, the state that syncsFinished waits for.
    primer->configure(std::make_shared<tessaline::PlatformAPI>(user(), nullptr, nullptr, cache, instrumentation,
                                                               nullptr, logger, nullptr));
    auto model = PrimerViewModel::make(primer);
    showList(model);
    auto syncsFinished = [&](std::size_t count) {
        return testing::drainUntil([&] {
            // The number started rises when a sync begins, so the Error status is needed as well
            // to know that it has ended. An extra sync makes the count unequal and the wait fail.
            return instrumentation->started().size() == count &&
                   model->progressStatus.get()->overallStatus.get().kind() == PrimingStatus::Kind::Error;
        });
    };

    driver->tapToolbarItem("packlet_sync");
    ASSERT_TRUE(syncsFinished(1));
    driver->settle();
    EXPECT_FALSE(syncDisabled());

    // Two presses with no settle between them must give two syncs, which with the first makes the
    // three awaited below.
    driver->tapToolbarItem("packlet_sync");
    driver->tapToolbarItem("packlet_sync");
    ASSERT_TRUE(syncsFinished(3));
    driver->settle();

    setConnection(*model, QuintarelStatus::offline);
    driver->settle();
    driver->tapToolbarItem("packlet_sync");
    platform::dispatch::MainQueue::drain();
    // Here the wait is expected to time out: the queue is drained for 200 milliseconds, and false
    // means that the press while offline started no fourth sync.
    EXPECT_FALSE(testing::drainUntil([&] { return instrumentation->started().size() > 3; }, std::chrono::milliseconds(200)));
}

}  // namespace
}  // namespace quintarel
