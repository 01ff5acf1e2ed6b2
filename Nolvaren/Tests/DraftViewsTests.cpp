/*
 * Renders the draft row, the status badge and the draft list in a test host, and checks what is
 * shown and what each tap leads to. A component goes into a Host, and a Driver on that host finds
 * elements by identifier or type, taps them and settles the updates. The driver refers to the
 * host, so the fixtures that keep both release the driver first, then the host, then the model.
 * Navigation is checked through the page references recorded by the platform's fake. Image tests
 * replace the registered bundles while they run, to tell apart images that share a name.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/DraftStatusView.h"
#include "Nolvaren/Classes/Presentation/Views/Lists/RVLPluginDraftList.h"
#include "Nolvaren/Classes/Presentation/Views/Rows/QuorvaneDraftRow.h"
#include "Nolvaren/Classes/Presentation/Views/Rows/RVLDraftRow.h"

#include "Jorvale/Loading/CircularProgressIndicatorView.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Nolvaren/Tests/NolvarenTestPlatform.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Foundation/Bundle.h"
#include "Tessaline/PageReferenceDestination.h"
#include "TestSupport/TestImages.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nolvaren {
namespace {

namespace dcl = platform::declarative;
using dastrel::DraftQueueState;
using kestrimo::FreeJSONArray;
using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using platform::foundation::JSON;
using ravensel::RecordRepresentation;
using testing::draft;

// The id and the label are wrapped in an object with a "value" key, while the errors, the
// operation and the flag stand bare in the fields. An empty optional leaves its key out
// altogether, so tests can tell a missing flag from one that is false.
RecordRepresentation draftRecord(std::optional<std::string> operation, std::vector<std::string> errors,
                                 std::optional<bool> unresolvable, std::string id = "d1") {
    FreeJSONObject fields{{"id", FreeJSONObject{{"value", id}}},
                          {"labelPlural", FreeJSONObject{{"value", "Accounts"}}},
                          {"errors", FreeJSONArray(errors.begin(), errors.end())}};
    if (operation) fields["operationType"] = *operation;
    if (unresolvable) fields["unresolvable"] = *unresolvable;
    return RecordRepresentation("001R", "Account", std::nullopt, std::nullopt, {}, std::move(fields), std::nullopt);
}

// While it lives, Nolvaren's bundle is a fresh folder holding the three draft images, and the main bundle
// holds images of the same names too, so a screen that looked its images up in the wrong bundle shows
// the main bundle's (or none).
class DraftImagesBundle {
public:
    DraftImagesBundle() {
        std::string pattern = (std::filesystem::temp_directory_path() / "draft-images-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer, and the pattern holds the real path only after the call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        for (const auto& bundle : {own(), main()}) {
            std::filesystem::create_directories(bundle);
            for (const char* name : {"drafts-icon", "draft-error-badge", "downloading"}) {
                std::ofstream(bundle / (std::string(name) + ".png"), std::ios::binary) << testsupport::kTwoByThreePNG;
            }
        }
        // The former paths are read before the registrations below replace them, since the
        // destructor has to restore them for the tests that follow in the same process.
        previousOwn_ = nolvarenBundle()->bundlePath();
        previousMain_ = platform::foundation::Bundle::main()->bundlePath();
        platform::foundation::Bundle::registerNamed("Nolvaren", own());
        platform::foundation::Bundle::setMain(main());
    }
    // Restores both registrations before the folder goes, so no registered bundle points at files
    // being deleted.
    ~DraftImagesBundle() {
        platform::foundation::Bundle::registerNamed("Nolvaren", previousOwn_);
        platform::foundation::Bundle::setMain(previousMain_);
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would restore the paths and delete the folder a second time, possibly while the first
    // object is still in use.
    DraftImagesBundle(const DraftImagesBundle&) = delete;
    DraftImagesBundle& operator=(const DraftImagesBundle&) = delete;

    // The names of the images a screen shows from Nolvaren's own bundle, in screen order.
    std::vector<std::string> ownImages(const dcl::Driver& driver) const {
        std::vector<std::string> names;
        for (const auto& handle : driver.findAll(dcl::ElementKind::image)) {
            const auto& image = handle.element().spec<dcl::ImageSpec>().image;
            // Compares bundle paths, as the image names are the same in both bundles. An image
            // found in the wrong bundle, or without one, is left out and shows as a missing name
            // in the test.
            if (image.bundle() && image.bundle()->bundlePath() == own()) names.push_back(image.name());
        }
        return names;
    }

private:
    std::filesystem::path own() const { return folder_ / "Nolvaren.bundle"; }
    std::filesystem::path main() const { return folder_ / "Main"; }

    std::filesystem::path folder_, previousOwn_, previousMain_;
};

struct Taps {
    int edits = 0;
    int deletes = 0;
};

class DraftRowTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so the returned host must not outlive it; a host held as
    // a local of the test body meets that. The defaults make the row both first and last, as in a
    // list of one.
    std::unique_ptr<dcl::Host> show(const RecordRepresentation& record, bool first = true, bool last = true) {
        auto host = std::make_unique<dcl::Host>(dcl::component<QuorvaneDraftRow>(
            record, [this] { ++taps.edits; }, [this] { ++taps.deletes; }, first, last));
        return host;
    }

    testing::NolvarenTestPlatform platform;
    Taps taps;
};

// Errors decide how a draft can be removed: with errors there is an undo button and no swipe
// action, without them the reverse. Edit needs more: an update, with errors, whose flag is present
// and false, so the fourth case with no flag gets no edit button. Only "update" gives the title
// "Draft Update"; a delete, an unknown operation and a missing one all read "Draft Creation".
TEST_F(DraftRowTest, TitlesAndButtonsFollowTheOperationAndTheErrors) {
    struct Case {
        std::optional<std::string> operation;
        std::vector<std::string> errors;
        std::optional<bool> unresolvable;
        std::string title;
        bool undo, edit, swipe;
    };
    const Case cases[] = {
        {"update", {}, std::nullopt, "Draft Update", false, false, true},
        {"update", {"Bad value"}, false, "Draft Update", true, true, false},
        {"update", {"Gone"}, true, "Draft Update", true, false, false},
        {"update", {"Bad value"}, std::nullopt, "Draft Update", true, false, false},
        {"create", {"Bad value"}, false, "Draft Creation", true, false, false},
        {"delete", {}, std::nullopt, "Draft Creation", false, false, true},
        {"custom", {}, std::nullopt, "Draft Creation", false, false, true},
        {std::nullopt, {}, std::nullopt, "Draft Creation", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation.value_or("no operation") + " errors " + std::to_string(c.errors.size()));
        auto host = show(draftRecord(c.operation, c.errors, c.unresolvable));
        dcl::Driver driver(*host, platform.clock);
        driver.settle();
        EXPECT_EQ(driver.text(driver.find("draft_title")), c.title);
        EXPECT_EQ(driver.text(driver.find("draft_objectName")), "Accounts");
        EXPECT_EQ(driver.findAll("draft_undo_button").size(), c.undo ? 1u : 0u);
        EXPECT_EQ(driver.findAll("draft_edit_button").size(), c.edit ? 1u : 0u);
        EXPECT_EQ(driver.swipeActions(driver.root().children().at(0), dcl::HorizontalEdge::trailing).size(), c.swipe ? 1u : 0u);
    }
}

TEST_F(DraftRowTest, TheGenericIconAndTheErrorBadgeComeFromNolvarensBundle) {
    // Declared before the hosts, so the bundles are in place when the rows look up their images
    // and stay there until the hosts are gone.
    const DraftImagesBundle images;
    auto failed = show(draftRecord("update", {"Bad value"}, false));
    dcl::Driver failedDriver(*failed, platform.clock);
    failedDriver.settle();
    EXPECT_EQ(images.ownImages(failedDriver), (std::vector<std::string>{"drafts-icon", "draft-error-badge"}));
    auto clean = show(draftRecord("update", {}, std::nullopt));
    dcl::Driver cleanDriver(*clean, platform.clock);
    cleanDriver.settle();
    EXPECT_EQ(images.ownImages(cleanDriver), (std::vector<std::string>{"drafts-icon"}));
}

TEST_F(DraftRowTest, ServerMessagesAreShownAsTheyAreInOrder) {
    // Each message is a trap of its own: two contain format specifiers and one equals an
    // identifier used in the row. Formatting the text or looking it up as a key would change what
    // is shown.
    auto host = show(draftRecord("update", {"First %@", "draft_title", "Third %d"}, false));
    dcl::Driver driver(*host, platform.clock);
    driver.settle();
    std::vector<std::string> shown;
    for (const auto& message : driver.findAll("draft_error_message")) shown.push_back(driver.text(message));
    EXPECT_EQ(shown, (std::vector<std::string>{"First %@", "draft_title", "Third %d"}));
}

TEST_F(DraftRowTest, UndoAsksFirstAndOnlyTheAlertsUndoDeletes) {
    auto host = show(draftRecord("update", {"Bad value"}, false));
    dcl::Driver driver(*host, platform.clock);
    driver.settle();
    driver.tap(driver.find("draft_undo_button"));
    driver.settle();
    auto alerts = driver.presented();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].info().title, "Undo changes?");
    EXPECT_EQ(alerts[0].info().message, "Undoing permanently discards the changes made while offline.");
    EXPECT_EQ(alerts[0].actions().size(), 2u);
    driver.choose(alerts[0], "Cancel");
    driver.settle();
    // Cancelling closes the alert without calling the delete callback, so the second round starts
    // again from the button.
    EXPECT_EQ(taps.deletes, 0);
    EXPECT_TRUE(driver.presented().empty());
    driver.tap(driver.find("draft_undo_button"));
    driver.settle();
    // Takes the alert from the driver again, because the first handle belongs to an alert that has
    // been dismissed.
    driver.choose(driver.presented().at(0), "Undo");
    driver.settle();
    EXPECT_EQ(taps.deletes, 1);
    driver.tap(driver.find("draft_edit_button"));
    EXPECT_EQ(taps.edits, 1);
}

// A row without errors has no undo button, so the swipe action is its way to the confirmation. The
// tap itself deletes nothing: the alert is there after settling, and only its Undo raises the
// count.
TEST_F(DraftRowTest, TheSwipeActionOpensTheSameConfirmationInALaterTurn) {
    auto host = show(draftRecord("update", {}, std::nullopt));
    dcl::Driver driver(*host, platform.clock);
    driver.settle();
    auto buttons = driver.swipeActions(driver.root().children().at(0), dcl::HorizontalEdge::trailing);
    ASSERT_EQ(buttons.size(), 1u);
    driver.tap(buttons[0]);
    driver.settle();
    auto alerts = driver.presented();
    ASSERT_EQ(alerts.size(), 1u);
    driver.choose(alerts[0], "Undo");
    driver.settle();
    EXPECT_EQ(taps.deletes, 1);
}

TEST_F(DraftRowTest, EditSendsTheQuickActionPageReferenceOfTheDraft) {
    ravensel::ComponentContext context(std::nullopt, nullptr, platform.api);
    // The record id "001R" and the draft id "draft-7" are different on purpose, so mixing them up
    // in the page reference would show. The action name is built from the object type: "Account"
    // gives "Account.edit".
    RVLDraftRow row(draftRecord("update", {"Bad value"}, false, "draft-7"), context, nullptr, true, true);
    row.navigateToResolveError();
    const auto references = platform.navigation->pageReferences();
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0]["type"], "standard__quickAction");
    EXPECT_EQ(references[0]["attributes"], (JSON{{"actionName", "Account.edit"}}));
    EXPECT_EQ(references[0]["state"], (JSON{{"objectApiName", "Account"}, {"recordId", "001R"}, {"draftId", "draft-7"}}));
}

// Holds a real status model together with the view drawn from it, so a test can push a queue
// change and read the redrawn badge.
class DraftBadgeTest : public ::testing::Test {
protected:
    void start(std::vector<dastrel::DraftQueueItem> items, bool online) {
        platform.drafts->setState({DraftQueueState::stopped, std::move(items)});
        platform.path->setPath({online ? platform::net::PathStatus::satisfied : platform::net::PathStatus::unsatisfied});
        model = DraftStatusViewModel::create(platform.services, platform.flags, platform.navigation,
                                             platform.instrumentation, platform.registry);
        // The model has made its start-up decision before the view is built, so the first drawing
        // already shows the idle or the syncing badge.
        platform.settle();
        host = std::make_unique<dcl::Host>(
            dcl::component<DraftStatusView>(model, ravensel::ComponentContext(std::nullopt, nullptr, platform.api)));
        driver = std::make_unique<dcl::Driver>(*host, platform.clock);
        driver->settle();
    }
    ~DraftBadgeTest() override {
        // Taken down from the outside in: the driver refers to the host, and the host's view uses
        // the model. The last settle lets the model's release finish before the platform goes.
        driver.reset();
        host.reset();
        model.reset();
        platform.settle();
    }

    testing::NolvarenTestPlatform platform;
    std::shared_ptr<DraftStatusViewModel> model;
    std::unique_ptr<dcl::Host> host;
    std::unique_ptr<dcl::Driver> driver;
};

TEST_F(DraftBadgeTest, NoDraftsDrawNothing) {
    start({}, true);
    EXPECT_FALSE(driver->findIfAny("draft_status"));
}

// Being offline keeps the model from syncing, so the count is a bare number without the word
// "remaining", and there is no ring.
TEST_F(DraftBadgeTest, AnIdleBadgeCountsThePendingDrafts) {
    start({draft("a", "r1"), draft("b", "r2"), draft("c", "r3")}, false);
    EXPECT_EQ(driver->text(driver->find("draft_title")), "Drafts");
    EXPECT_EQ(driver->text(driver->find("draft_count")), "3");
    EXPECT_TRUE(driver->findComponents<jorvale::CircularProgressIndicatorView>().empty());
    EXPECT_FALSE(driver->findIfAny("draft_sync_error_message"));
}

TEST_F(DraftBadgeTest, ASyncingBadgeShowsTheRemainingDraftsAndItsRing) {
    start({draft("a", "r1"), draft("b", "r2"), draft("c", "r3"), draft("d", "r4"), draft("e", "r5")}, true);
    ASSERT_TRUE(model->isSyncing.get());
    platform.drafts->change({DraftQueueState::started, {draft("d", "r4"), draft("e", "r5")}},
                            dastrel::DraftQueueItemOperationType::ItemUploading, draft("c", "r3"));
    driver->settle();
    EXPECT_EQ(driver->text(driver->find("draft_count")), "2 remaining");
    EXPECT_EQ(driver->findComponents<jorvale::CircularProgressIndicatorView>().size(), 1u);
    // Five drafts at the start and two left give 4/6, where a plain share of finished drafts would
    // be 3/5. The view is built directly here, only to ask it for the number.
    EXPECT_FLOAT_EQ(DraftStatusView(model, ravensel::ComponentContext()).progress(), 4.0f / 6.0f);
}

// The device is online, but a failed first draft keeps the sync from starting. The count is
// therefore the idle form, "2", and it includes the failed draft.
TEST_F(DraftBadgeTest, AFailedFirstDraftShowsTheConflictStrip) {
    start({draft("a", "r1", {}, "[]"), draft("b", "r2")}, true);
    EXPECT_TRUE(driver->findIfAny("draft_sync_error_message"));
    EXPECT_EQ(driver->text(driver->find("draft_count")), "2");
}

TEST_F(DraftBadgeTest, TheIconAndTheConflictBadgeComeFromNolvarensBundle) {
    // The folder must be registered before start() builds the view, which looks its images up by
    // bundle.
    const DraftImagesBundle images;
    start({draft("a", "r1", {}, "[]"), draft("b", "r2")}, true);
    EXPECT_EQ(images.ownImages(*driver), (std::vector<std::string>{"drafts-icon", "draft-error-badge"}));
}

TEST_F(DraftBadgeTest, TheTapOpensTheDraftsListWithItsLayoutAsText) {
    start({draft("a", "r1")}, false);
    driver->tap(driver->find("draft_title"));
    driver->settle();
    const auto references = platform.navigation->pageReferences();
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0]["type"], "native__mobileHomeBuilder");
    EXPECT_EQ(references[0]["attributes"], (JSON{{"id", ""}, {"source", "dynamic"}}));
    // The layout travels as text inside the page reference and not as a nested object, so it has
    // to be decoded before it can be compared.
    ASSERT_TRUE(references[0]["state"]["UEM"].is_string());
    const auto path = nolvarenBundle()->pathForResource("rvl_drafts_list.json", "");
    ASSERT_TRUE(path);
    std::ifstream file(*path);
    std::ostringstream text;
    text << file.rdbuf();
    // Both sides are decoded and compared as JSON, so differences in white space between the
    // carried text and the resource file do not matter.
    const auto carried = kestrimo::UVMRoot::decode(references[0]["state"]["UEM"].get<std::string>());
    EXPECT_EQ(carried.toJSON(), kestrimo::UVMRoot::decode(text.str()).toJSON());
    // Ties the badge to the list: the first component of the opened layout is the same definition
    // that the list tests below put on screen.
    EXPECT_EQ(carried.toJSON()["view"]["regions"]["components"]["components"][0]["definition"], "rvlp/draftList");
}

class DraftListComponentTest : public ::testing::Test {
protected:
    ~DraftListComponentTest() override {
        driver.reset();
        host.reset();
        model.reset();
        platform.settle();
    }
    void show(dcl::Environment environment = {}) {
        // No metadata provider is passed. The drafts in these tests name no object type, so there
        // is nothing to ask one for.
        model = DraftListViewModel::create(platform.api, nullptr);
        host = std::make_unique<dcl::Host>(
            dcl::component<RVLPluginDraftList>(
                kestrimo::UVMView("rvlp/draftList", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt)),
                ravensel::ComponentContext(std::nullopt, nullptr, platform.api), model),
            std::move(environment));
        // Unlike the badge's fixture this does not settle, so a test can look at the loading state
        // or wait for the condition it needs.
        driver = std::make_unique<dcl::Driver>(*host, platform.clock);
    }

    testing::NolvarenTestPlatform platform;
    std::shared_ptr<DraftListViewModel> model;
    std::unique_ptr<dcl::Host> host;
    std::unique_ptr<dcl::Driver> driver;
};

TEST_F(DraftListComponentTest, PlaceholdersWhileLoadingThenRowsMarkedFirstAndLast) {
    platform.drafts->setState({DraftQueueState::stopped, {draft("d1", "r1"), draft("d2", "r2"), draft("d3", "r3")}});
    // Holding the queue's answer keeps the load open, which makes the placeholders observable.
    // Otherwise the rows could arrive before the first look.
    platform.drafts->holdQueueAnswers();
    show();
    platform.settleUntil([&] { return platform.drafts->queueReads() == 1; }, "load started");
    driver->settle();
    EXPECT_TRUE(driver->findIfAny("draft_list_loading"));
    // Only one read is waiting, so the order of release makes no difference here.
    platform.drafts->releaseQueueAnswers(false);
    platform.settleUntil([&] { return model->records.get()->size() == 3; }, "rows");
    driver->settle();
    EXPECT_FALSE(driver->findIfAny("draft_list_loading"));
    const auto rows = driver->findComponents<QuorvaneDraftRow>();
    ASSERT_EQ(rows.size(), 3u);
    // Only the last row draws no separator: two separators for three rows.
    EXPECT_EQ(driver->findAll("draft_row").size(), 3u);
}

// A long list on a phone's screen builds the rows of its window: only their records are made, so only
// their error bodies are decoded (an unreadable one is logged once, when its row's record is made).
TEST_F(DraftListComponentTest, ALongListDecodesOnlyTheErrorBodiesOfTheRowsItShows) {
    std::vector<dastrel::DraftQueueItem> items;
    // Each body is unreadable on purpose: every decode then leaves one log line, and counting
    // lines counts the records that were made.
    for (int index = 0; index < 200; ++index) {
        items.push_back(
            draft("d" + std::to_string(index), "r" + std::to_string(index), std::nullopt, "not an envelope"));
    }
    platform.drafts->setState({DraftQueueState::error, items});
    dcl::Environment phone;
    // The viewport's height is what limits the window; the assertions below depend on 200 rows not
    // fitting into it.
    phone.viewport = platform::ui::Size{390, 844};
    show(phone);
    platform.settleUntil([&] { return model->records.get()->size() == 200 && !model->isLoading.get(); }, "rows");
    driver->settle();
    const auto shown = driver->findComponents<QuorvaneDraftRow>().size();
    EXPECT_GT(shown, 0u);
    // A loose upper bound, well below 200, so the test does not depend on the exact height of a
    // row.
    EXPECT_LT(shown, 50u);
    // The shown rows' bodies, and at most the last row's beside them (each row asks whether it is the last).
    const auto decoded = platform.logger->count("Unable to decode DraftErrorEnvelope: ", tessaline::LogLevel::error);
    // With 12 rows shown, for example, 12 or 13 decodes pass. Fewer would mean a row shown without
    // its record, more would mean that rows outside the window were made.
    EXPECT_GE(decoded, shown);
    EXPECT_LE(decoded, shown + 1);
}

TEST_F(DraftListComponentTest, NoDraftsShowTheEmptyState) {
    platform.drafts->setState({DraftQueueState::stopped, {}});
    show();
    // The flag alone is not enough, since it can also be down because the load has not begun. The
    // counted read shows that it has.
    platform.settleUntil([&] { return platform.drafts->queueReads() == 1 && !model->isLoading.get(); }, "load");
    driver->settle();
    EXPECT_NO_THROW(driver->findText("No drafts here!"));
    EXPECT_NO_THROW(driver->findText("Looks like all your offline changes have been synced."));
}

TEST_F(DraftListComponentTest, TheEmptyStatesPictureComesFromNolvarensBundle) {
    // Has to exist before show(), so that the empty state finds its picture in the temporary
    // bundle. As a local it is also removed before the fixture takes the host down.
    const DraftImagesBundle images;
    platform.drafts->setState({DraftQueueState::stopped, {}});
    show();
    platform.settleUntil([&] { return platform.drafts->queueReads() == 1 && !model->isLoading.get(); }, "load");
    driver->settle();
    EXPECT_EQ(images.ownImages(*driver), (std::vector<std::string>{"downloading"}));
}

}  // namespace
}  // namespace nolvaren
