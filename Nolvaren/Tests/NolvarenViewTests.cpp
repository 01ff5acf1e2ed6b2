// The record page's draft errors: the error body's decoding and order, the choice of the queued edit,
// the load through the draft services with its failures, and the drawer with its measured offsets.
#include "Nolvaren/Classes/Presentation/NolvarenViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/NolvarenView.h"
#include "Nolvaren/Classes/Presentation/Views/SizePreferenceKey.h"
#include "Nolvaren/Tests/NolvarenPageTestSupport.h"
#include "Nolvaren/Tests/NolvarenTestPlatform.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Make.h"

#include <gtest/gtest.h>

namespace nolvaren {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using Messages = std::vector<std::string>;

// Expected to decode to A, B, C, D: an envelope's general errors come before its field errors, and
// the first envelope is finished before the second begins. D also carries explicit nulls for its
// field and label, which must decode like absent keys.
constexpr const char* kTwoEnvelopes =
    R"([{"output":{"errors":[{"message":"A"},{"message":"B","errorCode":"X"}],)"
    R"("fieldErrors":{"Name":[{"field":"Name","fieldLabel":"Account Name","message":"C"}]}}},)"
    R"({"output":{"errors":[{"message":"D","field":null,"fieldLabel":null}],"fieldErrors":{}}}])";

struct BodyCase {
    const char* name;
    const char* body;
    Messages messages;
    // True when the body must be refused as a whole: no messages, and exactly one error line in
    // the log.
    bool undecodable;
};

class NolvarenDraftErrorBodyTest : public ::testing::TestWithParam<BodyCase> {
protected:
    // parseErrors is static and is handed no logger, so its decoding error can be observed only
    // through the logger of this platform.
    testing::NolvarenTestPlatform platform;
};

// The log count tells two empty results apart: "[]" is valid and logs nothing, while a refused
// body also yields no messages but logs once.
TEST_P(NolvarenDraftErrorBodyTest, BecomesPlainMessagesInDisplayOrder) {
    EXPECT_EQ(NolvarenViewModel::parseErrors(GetParam().body), GetParam().messages);
    EXPECT_EQ(platform.logger->count("====> NolvarenViewModel Unable to decode DraftErrorEnvelope: ", tessaline::LogLevel::error),
              GetParam().undecodable ? 1u : 0u);
}

// Decoding is all or nothing. In "fieldNotText" the message A is well formed, yet the number in
// its field discards it too. Both keys of the output are required, as "nullErrors" and
// "noFieldErrors" show, and the outer value must be an array. Equal messages are kept twice, and
// markup is reduced to its text with entities decoded.
INSTANTIATE_TEST_SUITE_P(
    Bodies, NolvarenDraftErrorBodyTest,
    ::testing::Values(
        BodyCase{"empty", "[]", {}, false},
        BodyCase{"twoEnvelopes", kTwoEnvelopes, {"A", "B", "C", "D"}, false},
        BodyCase{"repeated", R"([{"output":{"errors":[{"message":"A"},{"message":"A"}],"fieldErrors":{}}}])", {"A", "A"}, false},
        BodyCase{"markup", R"([{"output":{"errors":[{"message":"<p>Tom &amp; <b>Jerry</b></p>"}],"fieldErrors":{}}}])",
                 {"Tom & Jerry"}, false},
        BodyCase{"singleObject", R"({"output":{"errors":[],"fieldErrors":{}}})", {}, true},
        BodyCase{"noMessage", R"([{"output":{"errors":[{"errorCode":"X"}],"fieldErrors":{}}}])", {}, true},
        BodyCase{"nullErrors", R"([{"output":{"errors":null,"fieldErrors":{}}}])", {}, true},
        BodyCase{"noFieldErrors", R"([{"output":{"errors":[]}}])", {}, true},
        BodyCase{"fieldNotText", R"([{"output":{"errors":[{"message":"A","field":3}],"fieldErrors":{}}}])", {}, true},
        BodyCase{"notJSON", "Service Unavailable", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds one queued edit. Without a body the item has no error at all, which differs from an error
// whose body is empty.
dastrel::DraftQueueItem queued(std::string id, std::optional<std::string> target, std::optional<std::string> body) {
    dastrel::DraftQueueItem item;
    item.id = std::move(id);
    item.targetId = std::move(target);
    // The error object must be created before its fields are written, because the arrow operator
    // on an empty optional is undefined.
    if (body) {
        item.error = dastrel::DraftQueueItemError();
        item.error->status = 400;
        item.error->bodyString = std::move(body);
    }
    return item;
}

// Each body holds a single, different message, so the result of a selection shows which queued
// item it came from.
constexpr const char* kErrorA = R"([{"output":{"errors":[{"message":"A"}],"fieldErrors":{}}}])";
constexpr const char* kErrorB = R"([{"output":{"errors":[{"message":"B"}],"fieldErrors":{}}}])";
// The state has an object name but no record id, so there is no record that a queued edit could
// match.
constexpr const char* kPageWithoutRecord =
    R"({"type":"standard__quickAction","attributes":{"actionName":"Account.create"},"state":{"objectApiName":"Account"}})";

struct SelectionCase {
    const char* name;
    const char* page;
    std::vector<dastrel::DraftQueueItem> items;
    Messages messages;
};

class NolvarenDraftSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(NolvarenDraftSelectionTest, TakesTheRecordsFirstQueuedEdit) {
    // A null registry is enough here, since parseDraftErrors works on the items it is handed and
    // the page reference alone.
    NolvarenViewModel model(nullptr, testing::pageReference(GetParam().page));
    EXPECT_EQ(model.parseDraftErrors(GetParam().items), GetParam().messages);
}

// The target is matched first and only then is the first item taken: in "first", d1 belongs to
// 001B and is passed over, so d2 gives A. In "firstWithoutError", d1 already matches 001A, so the
// search ends there with no messages and the error of d2 stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Queues, NolvarenDraftSelectionTest,
    ::testing::Values(
        SelectionCase{"empty", testing::kAccountView, {}, {}},
        SelectionCase{"otherRecord", testing::kAccountView, {queued("d1", "001B", kErrorA)}, {}},
        SelectionCase{"first", testing::kAccountView, {queued("d1", "001B", kErrorB), queued("d2", "001A", kErrorA)}, {"A"}},
        SelectionCase{"firstWithoutError", testing::kAccountView,
                      {queued("d1", "001A", std::nullopt), queued("d2", "001A", kErrorA)}, {}},
        // A page without a record never shows another edit's errors, not even one without target.
        SelectionCase{"noRecordId", kPageWithoutRecord, {queued("d1", std::nullopt, kErrorA)}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class NolvarenViewModelLoadTest : public ::testing::Test {
protected:
    // The list is seeded before the load starts, so a load that left it alone can be told from one
    // that published an empty list.
    std::shared_ptr<NolvarenViewModel> load(std::shared_ptr<tessaline::ServiceProvider> registry) {
        auto model = std::make_shared<NolvarenViewModel>(std::move(registry), testing::pageReference(testing::kAccountView));
        model->draftErrors.set({"stale"});
        model->getDraftErrors();
        return model;
    }
    testing::NolvarenTestPlatform platform;
};

TEST_F(NolvarenViewModelLoadTest, PublishesTheMessagesOnTheMainQueue) {
    platform.drafts->setState({.items = {queued("d1", "001A", kTwoEnvelopes)}});
    auto model = load(platform.registry);
    // The load delivers its result later, not within getDraftErrors, so the test waits until the
    // seeded value has been replaced.
    platform.settleUntil([&] { return model->draftErrors.get() != Messages{"stale"}; }, "draft errors");
    EXPECT_EQ(model->draftErrors.get(), (Messages{"A", "B", "C", "D"}));
}

TEST_F(NolvarenViewModelLoadTest, LogsAFailedLoadOnceAndKeepsTheList) {
    struct Case {
        const char* name;
        // Run inside the loop, after the logger is cleared, so that each row changes the shared
        // platform only when its turn comes.
        std::function<std::shared_ptr<tessaline::ServiceProvider>()> setUp;
        std::string logged;
    };
    const std::vector<Case> cases{
        {"noRegistry", [] { return nullptr; }, "NolvarenViewModel -- Gallowin not available/provided"},
        {"noManager",
         [&] {
             // A registry that exists but offers nothing must log the same line as no registry at
             // all.
             auto empty = std::make_shared<testsupport::ServiceRegistry>();
             return empty;
         },
         "NolvarenViewModel -- Gallowin not available/provided"},
        {"queueFails",
         [&] {
             platform.drafts->failQueueWith("queue closed");
             return platform.registry;
         },
         "NolvarenViewModel -- Draft Queue not available: queue closed"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        platform.logger->clear();
        auto model = load(testCase.setUp());
        ASSERT_TRUE(platform.logger->waitForLines(1));
        // Waiting for one line is not enough to prove "once". Settling gives a second line or a
        // late change of the list time to appear before the exact comparisons below.
        platform.settle();
        EXPECT_EQ(platform.logger->messages(), Messages{testCase.logged});
        EXPECT_EQ(model->draftErrors.get(), Messages{"stale"});
    }
}

// Heights add up with 5 points between rows: 20 + 40 + 5 = 65; widths are simply summed.
// Collapsed, the drawer moves down by 6 + 65 + 40 = 111; expanded, only the bottom inset of 34
// remains, whatever the rows measure.
TEST(NolvarenSizePreferenceKeyTest, AddsSizesAndOneSpacingPerRow) {
    ui::Size accumulated{100, 20};
    SizePreferenceKey::reduce(accumulated, {100, 40});
    EXPECT_EQ(accumulated, (ui::Size{200, 65}));
    EXPECT_EQ(NolvarenView::drawerOffset(false, 65, 34), 111);
    EXPECT_EQ(NolvarenView::drawerOffset(true, 65, 34), 34);
}

// The search resumes one character after each hit, so overlapping matches count separately.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The page and its drawer in a host with the phone's bottom inset.
class NolvarenViewDrawerTest : public ::testing::Test {
protected:
    // Must run before dump() or any use of the driver. The queue is filled before the model
    // exists, and the page is rendered before waiting for the model's first change.
    void show(std::vector<dastrel::DraftQueueItem> items) {
        platform.drafts->setState({.items = std::move(items)});
        model = std::make_shared<NolvarenViewModel>(platform.registry, testing::pageReference(testing::kAccountView));
        auto controller = ui::make<NolvarenViewController>(testing::pageReference(testing::kAccountView), nullptr);
        dcl::Environment environment;
        environment.safeAreaInsets = {47, 0, 34, 0};
        host = std::make_unique<dcl::Host>(
            dcl::component<NolvarenView>(std::make_shared<NolvarenViewControllerWrapper>(controller), model), environment);
        host->render();
        driver = std::make_unique<dcl::Driver>(*host, platform.clock);
        platform.settleUntil([&] { return loads() > 0; }, "draft errors");
        driver->settle();
    }
    // Subscribes on its first call and counts from then on; changes published earlier are missed.
    // It counts every change the model announces, not just new draft errors.
    int loads() {
        if (!subscribed) {
            subscription = model->objectWillChange().sink([this](auto) { ++changes; });
            subscribed = true;
        }
        return changes;
    }
    std::string dump() const { return driver->dump(); }

    // Members are destroyed in reverse order: the subscription goes before the model it observes,
    // the driver before the host it refers to, and the platform last.
    testing::NolvarenTestPlatform platform;
    std::shared_ptr<NolvarenViewModel> model;
    std::unique_ptr<dcl::Host> host;
    std::unique_ptr<dcl::Driver> driver;
    platform::reactive::AnyCancellable subscription;
    bool subscribed = false;
    int changes = 0;
};

// The only queued edit belongs to another record. Besides the missing drawer, the page's bottom
// spacer must shrink from the header's 38 points to 0.
TEST_F(NolvarenViewDrawerTest, NoErrorsNoDrawer) {
    show({queued("d1", "001B", kErrorA)});
    EXPECT_EQ(model->draftErrors.get(), Messages{});
    EXPECT_FALSE(driver->findIfAny("draft_error_drawer"));
    EXPECT_EQ(occurrences(dump(), "Spacer frame(h0)"), 1u) << dump();
}

// The collapsed drawer of four rows measured 20, 40, 40 and 40 points high: 6 + 155 + 40 below its place.
constexpr const char* kCollapsedPage = R"(NolvarenView > GeometryReader bg #F3F2F2
  ZStack
    VStack(leading, 0)
      Representable(NolvarenViewControllerWrapper)
      Spacer frame(h38)
    VStack(leading, 0)
      Spacer
      VStack(center, 6) [draft_error_drawer] bg #BA0517 ignoresSafeArea(b) offset(0, 201)
        HStack(center, 8) pad(l16) pad(r16) frame(h38)
          Image "error" resizable fit frame(w22, h22, leading) #FFFFFF clip(rr4c)
          Text "Errors in this record" 16 bold #FFFFFF
          Spacer
          Button [draft_error_toggle] "Show"
            Text "Show" 16 #FFFFFF
        VStack(center, 5) onPreferenceChange
          HStack(top) [draft_error_row] pad(l-18) bg(GeometryReader)
            Circle fill #BA0517 frame(w4, h4) pad(l43) pad(t8)
            Text "A" #BA0517 16
            Spacer
          HStack(top) [draft_error_row] pad(l-18) bg(GeometryReader)
            Circle fill #BA0517 frame(w4, h4) pad(l43) pad(t8)
            Text "B" #BA0517 16
            Spacer
          HStack(top) [draft_error_row] pad(l-18) bg(GeometryReader)
            Circle fill #BA0517 frame(w4, h4) pad(l43) pad(t8)
            Text "C" #BA0517 16
            Spacer
          HStack(top) [draft_error_row] pad(l-18) bg(GeometryReader)
            Circle fill #BA0517 frame(w4, h4) pad(l43) pad(t8)
            Text "D" #BA0517 16
            Spacer
        Spacer frame(h40)
)";

TEST_F(NolvarenViewDrawerTest, TheToggleSwitchesLabelOffsetAndColours) {
    show({queued("d1", "001A", kTwoEnvelopes)});
    auto rows = driver->findAll("draft_error_row");
    ASSERT_EQ(rows.size(), 4u);
    // The heights give 20 + 40 + 40 + 40 plus three gaps of 5, which is 155. They are set by hand
    // because the collapsed offset depends on them.
    for (std::size_t i = 0; i < rows.size(); ++i) driver->setMeasuredSize(rows[i], {100, i == 0 ? 20.0 : 40.0});
    driver->settle();
    EXPECT_EQ(dump(), kCollapsedPage);

    driver->tap(driver->find("draft_error_toggle"));
    const auto expanded = dump();
    EXPECT_EQ(driver->text(driver->find("draft_error_toggle")), "Hide");
    EXPECT_EQ(occurrences(expanded, "offset(0, 34)"), 1u) << expanded;
    EXPECT_EQ(occurrences(expanded, "Circle fill #FFFFFF"), 4u) << expanded;
    // Asserted, not merely expected, since the next lines dereference the animation.
    ASSERT_TRUE(host->lastAnimation());
    EXPECT_EQ(host->lastAnimation()->curve, dcl::AnimationSpec::Curve::easeOut);
    EXPECT_EQ(host->lastAnimation()->duration, 0.25);

    // The second tap must restore the very same page text, so expanding may not lose the measured
    // row heights.
    driver->tap(driver->find("draft_error_toggle"));
    driver->settle();
    EXPECT_EQ(dump(), kCollapsedPage);
}

}  // namespace
}  // namespace nolvaren
