/*
 * Tests how an object row picks its indicator from a priming status, how that indicator changes
 * after a type completes, and which page a tap opens. entry builds a status, showRow puts a row
 * for it on screen, and indicator turns the element shown into words that the tests compare. The
 * status is shared with the row, so tests change it in place and call settle before reading again.
 * Timed tests move the clock by hand instead of waiting.
 */
#include "Quintarel/Classes/Presentation/Views/Rows/PackletObjectRow.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Quintarel/Classes/Presentation/Download/PrimingCategoryProgressStatus.h"
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Quintarel/Tests/OfflineViewsTestPlatform.h"

#include <cstdio>

namespace quintarel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::Date;
using platform::foundation::JSON;

// "Accounts" is the plural label that a tap sends as labelPlural.
ObjectTypeInfo accounts() { return ObjectTypeInfo{"Account", "https://example.invalid/account.png", "7F8DE1", "Accounts", std::nullopt, true}; }

// The type is "Account" in every entry. Leaving info out gives accounts(), so a test that wants a
// type without info has to pass nullopt explicitly. The status comes before the error here, but
// last in the constructor call.
std::shared_ptr<PrimingCategoryProgressStatus> entry(std::int64_t done, std::int64_t total, PrimingStatus status,
                                                     std::optional<QuintarelError> error = std::nullopt,
                                                     std::optional<ObjectTypeInfo> info = accounts()) {
    return std::make_shared<PrimingCategoryProgressStatus>("Account", done, total, std::move(error), std::move(info),
                                                           std::move(status));
}

QuintarelError failure(const std::string& description) {
    return QuintarelError::other(platform::foundation::makeError(platform::foundation::GenericError(description)));
}

// A list that shows its row only while `shown` holds.
class Shelf : public platform::reactive::ObservableObject {
public:
    platform::reactive::Published<bool> shown{*this, true};
};
class ShelfView final : public dcl::Component {
public:
    ShelfView(std::shared_ptr<Shelf> shelf, std::shared_ptr<PrimingCategoryProgressStatus> status)
        : shelf_(std::move(shelf)), status_(std::move(status)) {}
    // Observing the shelf lets a change of shown rebuild this body at the next settle. When shown
    // is false the row leaves the tree, but the view keeps the status, so a row shown later gets
    // the same object.
    dcl::Element body(dcl::BuildContext& ctx) const override {
        ctx.observe(shelf_);
        return shelf_->shown.get() ? dcl::component<PackletObjectRow>(nullptr, status_) : dcl::empty();
    }

private:
    std::shared_ptr<Shelf> shelf_;
    std::shared_ptr<PrimingCategoryProgressStatus> status_;
};

class OfflineObjectRow : public testing::OfflineViewsTest {
protected:
    // A null platformAPI is replaced by the fixture's api, so a row without an API cannot be made
    // this way; the tap test constructs such rows directly.
    dcl::Driver& showRow(std::shared_ptr<PrimingCategoryProgressStatus> status,
                         std::shared_ptr<tessaline::PlatformAPI> platformAPI = nullptr) {
        status_ = status;
        return show(dcl::component<PackletObjectRow>(platformAPI ? platformAPI : api, std::move(status)));
    }

    // What the row's state indicator shows, in words: "error-icon", "success-icon", "count N", "spinner"
    // or "ring P" (the arc's end, two decimals), with " (downloading records)" when so labelled.
    std::string indicator() const {
        const auto row = driver->findAll(dcl::ElementKind::hstack).at(0);
        // The indicator is the fourth child of the first hstack on screen, so this index has to
        // follow any change in the row's layout.
        const auto shown = row.children().at(3);
        const dcl::Element& element = shown.element();
        std::string words;
        if (element.kind() == dcl::ElementKind::image) {
            words = element.spec<dcl::ImageSpec>().image.name();
        } else if (element.kind() == dcl::ElementKind::text) {
            words = "count " + driver->text(shown);
        } else if (element.kind() == dcl::ElementKind::progressView) {
            // The ring is tested last because it is recognized by its component, not by its
            // element kind. If nothing matches, words stays empty and the comparison in the test
            // fails.
            words = "spinner";
        } else if (auto rings = driver->findComponents<CircularProgressBarView>(); !rings.empty()) {
            char arc[16];
            // The arc is the second shape on screen, and its Trim gives the end of the arc. This
            // holds while a single ring is shown. snprintf cuts off output longer than the buffer
            // instead of writing past it.
            std::snprintf(arc, sizeof arc, "%.2f", driver->findAll(dcl::ElementKind::shape).at(1).element().modifier<dcl::Trim>()->to);
            words = std::string("ring ") + arc;
        }
        // A text indicator's label is left out, so a count reads as "count 12" with nothing after
        // it.
        if (const auto label = driver->accessibility(shown).label; label && element.kind() != dcl::ElementKind::text) {
            words += " (" + *label + ")";
        }
        return words;
    }

    Date now() const { return clock.now(); }

    std::shared_ptr<PrimingCategoryProgressStatus> status_;
};

TEST_F(OfflineObjectRow, TheFirstMatchingRuleChoosesTheIndicator) {
    struct Case {
        const char* what;
        std::shared_ptr<PrimingCategoryProgressStatus> status;
        std::string shows;
    };
    // Errors are checked first, then the status, then the counts. Completed shows the total, so 7
    // of 12 reads "count 12". A ring ends at (done + 1) / (total + 1): 4 of 10 gives 5/11, shown
    // as 0.45, and 12 of 10 gives 13/11, which is held at 1.00. NeverPrimed ignores its counts and
    // stays at 0.00.
    const Case cases[] = {
        {"an error wins over Completed", entry(10, 10, PrimingStatus::completed(Date()), failure("boom")), "error-icon"},
        {"an error wins over InProgress", entry(0, 10, PrimingStatus::inProgress(), QuintarelError::offline()), "error-icon"},
        {"Completed shows the server's total", entry(7, 12, PrimingStatus::completed(Date())), "count 12"},
        {"NeverPrimed is an empty ring whatever the counts", entry(4, 10, PrimingStatus::neverPrimed()),
         "ring 0.00 (downloading records)"},
        {"InProgress before the first record spins", entry(0, 10, PrimingStatus::inProgress()),
         "spinner (downloading records)"},
        {"InProgress with records done is a ring", entry(4, 10, PrimingStatus::inProgress()),
         "ring 0.45 (downloading records)"},
        {"Error without an error value is a ring", entry(4, 10, PrimingStatus::error(QuintarelError::unknown())),
         "ring 0.45 (downloading records)"},
        {"more done than the total is a full ring", entry(12, 10, PrimingStatus::inProgress()),
         "ring 1.00 (downloading records)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showRow(c.status);
        EXPECT_EQ(indicator(), c.shows);
    }
}

// One is added to both done and total: 0 of 9 gives 1/10, so a running type starts above zero, and
// 9 of 9 gives 10/10, exactly full.
TEST_F(OfflineObjectRow, ProgressCountsOneMoreOnBothSides) {
    EXPECT_FLOAT_EQ(PackletObjectRow(nullptr, entry(0, 9, PrimingStatus::inProgress())).progress(), 0.1f);
    EXPECT_FLOAT_EQ(PackletObjectRow(nullptr, entry(4, 10, PrimingStatus::inProgress())).progress(), 5.0f / 11.0f);
    EXPECT_FLOAT_EQ(PackletObjectRow(nullptr, entry(9, 9, PrimingStatus::inProgress())).progress(), 1.0f);
}

TEST_F(OfflineObjectRow, AJustCompletedTypeShowsSuccessForOneSecondThenItsCount) {
    auto status = entry(0, 10, PrimingStatus::inProgress());
    showRow(status);
    // Both values change before one settle, so the row is rebuilt with the final count and the
    // completed status together.
    status->recordsCompleted.set(10);
    status->primingStatus.set(PrimingStatus::completed(now()));
    driver->settle();
    EXPECT_EQ(indicator(), "success-icon");
    driver->advance(ui::Seconds(0.9));
    EXPECT_EQ(indicator(), "success-icon");
    // 0.9 and 0.1 seconds add up to the one second after which the count replaces the success
    // icon.
    driver->advance(ui::Seconds(0.1));
    EXPECT_EQ(indicator(), "count 10");
    EXPECT_EQ(host->lastAnimation(), dcl::AnimationSpec{});

    status->primingStatus.set(PrimingStatus::inProgress());
    status->recordsCompleted.set(3);
    driver->settle();
    // Starting again brings the ring back, now with 3 of 10 done: 4/11 is 0.36.
    EXPECT_EQ(indicator(), "ring 0.36 (downloading records)");
    // A completion dated an hour ago goes straight to the count, so the success icon depends on
    // the completion time as well as on the change of status. The count is the total 10, although
    // only 3 are done.
    status->primingStatus.set(PrimingStatus::completed(now().addingSeconds(-3600)));
    driver->settle();
    EXPECT_EQ(indicator(), "count 10");
}

// The status is completed just now in both halves, but only a row that sees the change from
// InProgress to Completed shows the success icon. A row created with an already completed status
// has seen no change and shows its count at once.
TEST_F(OfflineObjectRow, ARowMadeForACompletedTypeCountsAtOnceAndAfterARestartWaitsASecond) {
    auto status = entry(5, 5, PrimingStatus::completed(now()));
    showRow(status);
    EXPECT_EQ(indicator(), "count 5");
    status->primingStatus.set(PrimingStatus::inProgress());
    driver->settle();
    status->primingStatus.set(PrimingStatus::completed(now()));
    driver->settle();
    EXPECT_EQ(indicator(), "success-icon");
    driver->advance(ui::Seconds(1.0));
    EXPECT_EQ(indicator(), "count 5");
}

TEST_F(OfflineObjectRow, ARowThatLeftTheScreenIsNotWrittenByItsPendingSwitch) {
    auto shelf = std::make_shared<Shelf>();
    auto status = entry(0, 4, PrimingStatus::inProgress());
    show(dcl::component<ShelfView>(shelf, status));
    status->primingStatus.set(PrimingStatus::completed(now()));
    driver->settle();
    ASSERT_EQ(driver->findAll(dcl::ElementKind::hstack).size(), 1u);
    shelf->shown.set(false);
    driver->settle();
    ASSERT_TRUE(driver->findAll(dcl::ElementKind::hstack).empty());

    // The clock and the main queue are moved by hand, not through the driver, so the pending
    // switch runs while the row is off screen. The drain count of 1 proves that the switch did
    // run, and the clean host shows that it wrote no state.
    clock.advanceSeconds(1.0);
    EXPECT_EQ(platform::dispatch::MainQueue::drain(), 1u);
    EXPECT_FALSE(host->isDirty());
    shelf->shown.set(true);
    driver->settle();
    // The row shown now is a new one for a completed type, so it starts with the count and no
    // success icon.
    EXPECT_EQ(indicator(), "count 4");
}

TEST_F(OfflineObjectRow, ATapOpensTheTypesRecordsPageWhenItCan) {
    showRow(entry(1, 2, PrimingStatus::inProgress()));
    driver->tap(driver->find("packlet_object_row_label/title"));
    // Without info the type still comes from the status, so the page opens for "Account" with an
    // empty labelPlural.
    showRow(entry(1, 2, PrimingStatus::inProgress(), std::nullopt, std::nullopt));
    driver->tap(driver->findAll(dcl::ElementKind::hstack).at(0));
    EXPECT_EQ(navigation->pageReferences(),
              (std::vector<JSON>{
                  JSON::parse(R"({"type":"native__packletObjectHome","attributes":{"objectType":"Account","labelPlural":"Accounts"},"state":{}})"),
                  JSON::parse(R"({"type":"native__packletObjectHome","attributes":{"objectType":"Account","labelPlural":""},"state":{}})")}));

    // A row without an API, and one whose API has no navigation, must ignore the call: the visits
    // stay at the two made by the taps above.
    PackletObjectRow(nullptr, entry(1, 2, PrimingStatus::inProgress())).navigateToObjectHome();
    const auto withoutNavigation = std::make_shared<tessaline::PlatformAPI>(user(), nullptr, nullptr, nullptr, nullptr,
                                                                            nullptr, nullptr, nullptr);
    PackletObjectRow(withoutNavigation, entry(1, 2, PrimingStatus::inProgress())).navigateToObjectHome();
    EXPECT_EQ(navigation->visits().size(), 2u);
}

TEST_F(OfflineObjectRow, ATypeWithoutInfoShowsABlackSquareAndNoLabel) {
    showRow(entry(1, 2, PrimingStatus::inProgress(), std::nullopt, std::nullopt));
    EXPECT_EQ(driver->text(driver->find("packlet_object_row_label/title")), "");
    const auto icon = driver->findAll(dcl::ElementKind::image).at(0);
    const auto& remote = icon.element().spec<dcl::ImageSpec>().remote;
    ASSERT_TRUE(remote);
    // Without info the image is still a remote one, with "none" as its URL. Its load has already
    // failed, so the opaque black background is what shows.
    EXPECT_EQ(remote->url, "none");
    EXPECT_TRUE(remote->showsActivityIndicator);
    EXPECT_EQ(remote->phase, dcl::RemoteImageSpec::Phase::failed);
    EXPECT_EQ(icon.element().modifier<dcl::BackgroundColor>()->color, ui::Color(0, 0, 0, 1));
}

}  // namespace
}  // namespace quintarel
